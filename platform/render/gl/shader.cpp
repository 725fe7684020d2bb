/*
 * Compiles and links a vertex and fragment shader pair and sets uniforms by name. start() issues
 * all the work without asking for results, and finish() asks for them, reports the first failure
 * and drops the shader objects. A nonzero vs_ marks the time between the two calls. Once finished,
 * a program must be made current with use() before set(), because glUniform calls act on the
 * current program.
 */
#include "platform/render/gl/shader.h"

#include <glm/gtc/type_ptr.hpp>
#include <utility>

#include "platform/render/gl/gl_api.h"

namespace bw::gl {

namespace {

// The version line must come first; mediump is enough for colours and
// texture coordinates, highp is asked for where positions need it.
GLuint startStage(GLenum stage, std::string_view body, std::string_view defines) {
    // `defines` must be empty or end in a newline, or its last line would run into the body's
    // first.
    const std::string source = "#version 300 es\n" + std::string(defines) + std::string(body);
    GLuint s = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    return s;
}

// `error` is written only on failure. A log longer than the buffer is cut at 2047 characters and
// still terminated.
bool compiled(GLuint s, const char* stage, std::string& error) {
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok) return true;
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string(stage) + " shader: " + log;
    return false;
}

}  // namespace

Program::~Program() {
    dropStages();
    if (id_) glDeleteProgram(id_);
}

// The source is left with zero names, so its destructor deletes nothing that now belongs here.
Program::Program(Program&& o) noexcept
    : id_(std::exchange(o.id_, 0)),
      vs_(std::exchange(o.vs_, 0)),
      fs_(std::exchange(o.fs_, 0)),
      locations_(std::move(o.locations_)) {}

// Swapping hands this object's old GL names to `o`, whose destructor frees them.
Program& Program::operator=(Program&& o) noexcept {
    std::swap(id_, o.id_);
    std::swap(vs_, o.vs_);
    std::swap(fs_, o.fs_);
    std::swap(locations_, o.locations_);
    return *this;
}

bool Program::build(std::string_view vertex, std::string_view fragment, std::string_view defines,
                    std::string& error) {
    start(vertex, fragment, defines);
    return finish(error);
}

void Program::start(std::string_view vertex, std::string_view fragment, std::string_view defines) {
    dropStages();
    if (id_) glDeleteProgram(id_);
    // A new link may number uniforms differently, so cached locations must not outlive the old
    // program.
    locations_.clear();
    vs_ = startStage(GL_VERTEX_SHADER, vertex, defines);
    fs_ = startStage(GL_FRAGMENT_SHADER, fragment, defines);
    id_ = glCreateProgram();
    glAttachShader(id_, vs_);
    glAttachShader(id_, fs_);
    // The link is requested even though a stage may have failed; finish() checks the stages first
    // and so reports the real cause.
    glLinkProgram(id_);
}

bool Program::finish(std::string& error) {
    // A repeated call just returns the earlier result and leaves `error` alone.
    if (!started()) return valid();
    // The stages are asked before they are deleted: a browser forgets a
    // deleted shader at once, its log with it.
    bool ok = compiled(vs_, "vertex", error) && compiled(fs_, "fragment", error);
    if (ok) {
        GLint linked = 0;
        glGetProgramiv(id_, GL_LINK_STATUS, &linked);
        if (!linked) {
            char log[2048] = {};
            glGetProgramInfoLog(id_, sizeof log, nullptr, log);
            error = std::string("link: ") + log;
            ok = false;
        }
    }
    // Shaders attached to a program are only marked for deletion and go away with it, so the
    // linked program still works.
    dropStages();
    if (!ok) {
        glDeleteProgram(id_);
        // With the name cleared, valid() is false after a failure and the destructor has nothing
        // left to delete.
        id_ = 0;
    }
    return ok;
}

void Program::dropStages() {
    // vs_ speaks for both stages, which are created and dropped together.
    if (!vs_) return;
    glDeleteShader(vs_);
    glDeleteShader(fs_);
    vs_ = fs_ = 0;
}

void Program::use() const {
    glUseProgram(id_);
}

int Program::location(const char* name) {
    auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    const int loc = glGetUniformLocation(id_, name);
    // A missing uniform's −1 is cached too. GL ignores writes to location −1, so callers may set
    // names that a program lacks.
    locations_.emplace(name, loc);
    return loc;
}

void Program::set(const char* name, float v) {
    glUniform1f(location(name), v);
}
void Program::set(const char* name, int v) {
    glUniform1i(location(name), v);
}
void Program::set(const char* name, Vec2 v) {
    glUniform2f(location(name), v.x, v.y);
}
void Program::set(const char* name, Vec3 v) {
    glUniform3f(location(name), v.x, v.y, v.z);
}
void Program::set(const char* name, glm::vec4 v) {
    glUniform4f(location(name), v.x, v.y, v.z, v.w);
}
void Program::set(const char* name, const Mat4& m) {
    // No transpose: glm stores matrices by column, as GL expects.
    glUniformMatrix4fv(location(name), 1, GL_FALSE, glm::value_ptr(m));
}
void Program::set(const char* name, const Mat4* m, int n) {
    // The check comes before m[0], so an empty array may be passed with any pointer.
    if (n > 0) glUniformMatrix4fv(location(name), n, GL_FALSE, glm::value_ptr(m[0]));
}

}  // namespace bw::gl
