#pragma once
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/core/math.h"

namespace bw::gl {

/// A linked GLSL ES 3.00 program. Attribute locations are fixed by the
/// sources (`layout(location = …)`), so one vertex array layout serves every
/// program. Uniform locations are looked up once and cached by name.
class Program {
public:
    Program() = default;
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    Program(Program&& o) noexcept;
    Program& operator=(Program&& o) noexcept;

    /// Compiles and links `vertex` and `fragment`, each preceded by the version
    /// line and `defines` (lines of "#define NAME"). False with the compiler's
    /// log in `error` when either stage or the link fails.
    bool build(std::string_view vertex, std::string_view fragment, std::string_view defines,
               std::string& error);
    /// `build` in two halves. `start` hands the sources to the driver and asks
    /// for the link without asking how either went; `finish` asks, and is what
    /// waits for the driver. Between them a driver that compiles on its own
    /// time (a browser's GPU process) has done the work before it is waited for.
    void start(std::string_view vertex, std::string_view fragment, std::string_view defines);
    /// True once started and not yet finished.
    bool started() const { return vs_ != 0; }
    /// The second half of `build`: false with the log in `error` when it failed.
    bool finish(std::string& error);
    /// True once built.
    bool valid() const { return id_ != 0 && vs_ == 0; }
    /// The GL name of the program.
    unsigned id() const { return id_; }
    /// Makes the program current.
    void use() const;

    /// Location of uniform `name`, or −1 when the program has none of that name.
    int location(const char* name);
    void set(const char* name, float v);               ///< sets a float uniform
    void set(const char* name, int v);                 ///< sets an int (or sampler) uniform
    void set(const char* name, Vec2 v);                ///< sets a vec2 uniform
    void set(const char* name, Vec3 v);                ///< sets a vec3 uniform
    void set(const char* name, glm::vec4 v);           ///< sets a vec4 uniform
    void set(const char* name, const Mat4& m);         ///< sets a mat4 uniform
    void set(const char* name, const Mat4* m, int n);  ///< sets a mat4 array uniform

private:
    void dropStages();

    unsigned id_ = 0;
    unsigned vs_ = 0, fs_ = 0;  // the stages of a started program until it is finished
    std::unordered_map<std::string, int> locations_;
};

}  // namespace bw::gl
