// A linked GLSL ES 3.00 program, built from vertex and fragment sources with errors that name
// the program, the stage and the compiler's own lines.
#pragma once

#include <memory>
#include <string>

#include "engine/render/gl/gl.hpp"

namespace engine {

class ShaderProgram {
 public:
  // Null with `error` set when a stage does not compile or the program does not link.
  static std::unique_ptr<ShaderProgram> Build(const std::string& name, const char* vertexSource,
                                              const char* fragmentSource, std::string* error);
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  GLuint id() const { return program_; }
  // A uniform's location (-1 when the program has none of that name, as GL reports it).
  GLint Uniform(const char* name) const { return glGetUniformLocation(program_, name); }

 private:
  explicit ShaderProgram(GLuint program) : program_(program) {}
  GLuint program_;
};

}  // namespace engine
