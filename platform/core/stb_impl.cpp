// The stb functions the engine calls (PNG writing, TrueType glyphs). Natively
// they come from the system's compiled stb library; for the browser there is
// none, so their implementations are compiled here, once.
#ifdef __EMSCRIPTEN__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wunused-function"
#pragma clang diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#pragma clang diagnostic pop
#endif
