#include "platform/render/gl/shader.h"

#include <glm/gtc/type_ptr.hpp>
#include <utility>

#include "platform/render/gl/gl_api.h"

namespace bw::gl {

namespace {

GLuint compile(GLenum stage, std::string_view body, std::string_view defines, std::string& error) {
    // The version line must come first; mediump is enough for colours and
    // texture coordinates, highp is asked for where positions need it.
    const std::string source = "#version 300 es\n" + std::string(defines) + std::string(body);
    GLuint s = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

Program::~Program() {
    if (id_) glDeleteProgram(id_);
}

Program::Program(Program&& o) noexcept : id_(std::exchange(o.id_, 0)), locations_(std::move(o.locations_)) {}

Program& Program::operator=(Program&& o) noexcept {
    std::swap(id_, o.id_);
    std::swap(locations_, o.locations_);
    return *this;
}

bool Program::build(std::string_view vertex, std::string_view fragment, std::string_view defines,
                    std::string& error) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertex, defines, error);
    if (!vs) return false;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, defines, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("link: ") + log;
        glDeleteProgram(p);
        return false;
    }
    if (id_) glDeleteProgram(id_);
    id_ = p;
    locations_.clear();
    return true;
}

void Program::use() const {
    glUseProgram(id_);
}

int Program::location(const char* name) {
    auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    const int loc = glGetUniformLocation(id_, name);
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
    glUniformMatrix4fv(location(name), 1, GL_FALSE, glm::value_ptr(m));
}
void Program::set(const char* name, const Mat4* m, int n) {
    if (n > 0) glUniformMatrix4fv(location(name), n, GL_FALSE, glm::value_ptr(m[0]));
}

}  // namespace bw::gl
