// ShaderProgram: compile, link, and turn GL's logs into messages.
#include "engine/render/gl/shader_program.hpp"

#include <vector>

namespace engine {

namespace {

// Turns a vertex and a fragment source into one linked GL program, or into an error text and a
// null result. Build compiles the two stages in turn, links them and hands the program id to the
// returned object, whose destructor deletes it. Each failure path copies GL's log into the message
// before deleting the object that holds it. A GL context must be current for the whole of it,
// destructor included.
std::string ShaderLog(GLuint shader) {
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // The reported length counts the terminating zero and is 0 when there is no log; one zeroed char
  // then still reads as an empty string.
  std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
  glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
  return log.data();
}

std::string ProgramLog(GLuint program) {
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
  glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
  return log.data();
}

GLuint Compile(GLenum stage, const char* source, const std::string& name, std::string* error) {
  const char* stageName = stage == GL_VERTEX_SHADER ? "vertex" : "fragment";
  GLuint shader = glCreateShader(stage);
  if (!shader) {
    *error = "shader '" + name + "': cannot create the " + stageName + " stage (no current GL context?)";
    return 0;
  }
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    *error = "shader '" + name + "': the " + stageName + " stage does not compile:\n" + ShaderLog(shader);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

std::unique_ptr<ShaderProgram> ShaderProgram::Build(const std::string& name, const char* vertexSource,
                                                    const char* fragmentSource, std::string* error) {
  std::string scratch;
  // With a null `error` the messages go to a local string, so the code below can write through the
  // pointer unchecked.
  if (!error) error = &scratch;
  const GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, name, error);
  if (!vs) return nullptr;
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, name, error);
  if (!fs) {
    glDeleteShader(vs);
    return nullptr;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Attached shaders are only marked for deletion here; GL frees them once the program goes, so no
  // stage ids need keeping.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    *error = "shader '" + name + "': the program does not link:\n" + ProgramLog(program);
    glDeleteProgram(program);
    return nullptr;
  }
  return std::unique_ptr<ShaderProgram>(new ShaderProgram(program));
}

ShaderProgram::~ShaderProgram() {
  if (program_) glDeleteProgram(program_);
}

}  // namespace engine
