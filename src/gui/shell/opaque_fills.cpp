// Large opaque fills of the frame's draw lists, drawn without blending.
#include "gui/shell/internal/opaque_fills.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <type_traits>

#include "gui/shell/internal/rectangle_batches.h"
#include "gui/shell/internal/split_draw_data.h"

namespace tabloom::gui {

namespace {

// The OpenGL 2.0+ entry points the untextured program needs, looked up once.
struct ProgramCalls {
  PFNGLCREATESHADERPROC create_shader = nullptr;
  PFNGLSHADERSOURCEPROC shader_source = nullptr;
  PFNGLCOMPILESHADERPROC compile_shader = nullptr;
  PFNGLGETSHADERIVPROC get_shader = nullptr;
  PFNGLDELETESHADERPROC delete_shader = nullptr;
  PFNGLCREATEPROGRAMPROC create_program = nullptr;
  PFNGLATTACHSHADERPROC attach_shader = nullptr;
  PFNGLBINDATTRIBLOCATIONPROC bind_attrib_location = nullptr;
  PFNGLLINKPROGRAMPROC link_program = nullptr;
  PFNGLGETPROGRAMIVPROC get_program = nullptr;
  PFNGLDELETEPROGRAMPROC delete_program = nullptr;
  PFNGLUSEPROGRAMPROC use_program = nullptr;
  PFNGLGETATTRIBLOCATIONPROC get_attrib_location = nullptr;
  PFNGLGETUNIFORMLOCATIONPROC get_uniform_location = nullptr;
  PFNGLGETUNIFORMFVPROC get_uniform = nullptr;
  PFNGLUNIFORMMATRIX4FVPROC uniform_matrix4 = nullptr;

  bool load() {
    auto get = [](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(SDL_GL_GetProcAddress(name));
      return fn != nullptr;
    };
    return get(create_shader, "glCreateShader") && get(shader_source, "glShaderSource") &&
           get(compile_shader, "glCompileShader") && get(get_shader, "glGetShaderiv") &&
           get(delete_shader, "glDeleteShader") && get(create_program, "glCreateProgram") &&
           get(attach_shader, "glAttachShader") && get(bind_attrib_location, "glBindAttribLocation") &&
           get(link_program, "glLinkProgram") && get(get_program, "glGetProgramiv") &&
           get(delete_program, "glDeleteProgram") && get(use_program, "glUseProgram") &&
           get(get_attrib_location, "glGetAttribLocation") && get(get_uniform_location, "glGetUniformLocation") &&
           get(get_uniform, "glGetUniformfv") && get(uniform_matrix4, "glUniformMatrix4fv");
  }
};

// The program that draws the opaque fills with their vertex colours and no
// texture lookup, made on first use beside the toolkit's program (its
// vertex attributes at the same places); the toolkit's program while one
// of ours is in use.
struct UntexturedProgram {
  ProgramCalls gl;
  bool tried = false;
  GLuint program = 0;
  GLint projection = -1;
  GLint toolkit_projection = -1;
  GLuint toolkit = 0;
  GLuint replaced = 0;
};
UntexturedProgram g_untextured;

constexpr const char* kVertexShader =
    "#version 330 core\n"
    "in vec2 Position;\nin vec2 UV;\nin vec4 Color;\nuniform mat4 ProjMtx;\nout vec4 Frag_Color;\n"
    "void main() { Frag_Color = Color; gl_Position = ProjMtx * vec4(Position.xy, 0, 1); }\n";
constexpr const char* kFragmentShader =
    "#version 330 core\n"
    "in vec4 Frag_Color;\nlayout (location = 0) out vec4 Out_Color;\n"
    "void main() { Out_Color = Frag_Color; }\n";

GLuint compiled(ProgramCalls& gl, GLenum kind, const char* source) {
  const GLuint shader = gl.create_shader(kind);
  gl.shader_source(shader, 1, &source, nullptr);
  gl.compile_shader(shader);
  GLint ok = 0;
  gl.get_shader(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  gl.delete_shader(shader);
  return 0;
}

void make_untextured_program(UntexturedProgram& u, GLuint toolkit) {
  u.tried = true;
  if (!u.gl.load()) return;
  const GLint position = u.gl.get_attrib_location(toolkit, "Position");
  const GLint uv = u.gl.get_attrib_location(toolkit, "UV");
  const GLint colour = u.gl.get_attrib_location(toolkit, "Color");
  u.toolkit_projection = u.gl.get_uniform_location(toolkit, "ProjMtx");
  if (position < 0 || uv < 0 || colour < 0 || u.toolkit_projection < 0) return;
  const GLuint vs = compiled(u.gl, GL_VERTEX_SHADER, kVertexShader);
  const GLuint fs = compiled(u.gl, GL_FRAGMENT_SHADER, kFragmentShader);
  if (vs != 0 && fs != 0) {
    const GLuint p = u.gl.create_program();
    u.gl.attach_shader(p, vs);
    u.gl.attach_shader(p, fs);
    u.gl.bind_attrib_location(p, static_cast<GLuint>(position), "Position");
    u.gl.bind_attrib_location(p, static_cast<GLuint>(uv), "UV");
    u.gl.bind_attrib_location(p, static_cast<GLuint>(colour), "Color");
    u.gl.link_program(p);
    GLint linked = 0;
    u.gl.get_program(p, GL_LINK_STATUS, &linked);
    u.projection = linked == GL_TRUE ? u.gl.get_uniform_location(p, "ProjMtx") : -1;
    if (u.projection >= 0) {
      u.program = p;
      u.toolkit = toolkit;
    } else {
      u.gl.delete_program(p);
    }
  }
  if (vs != 0) u.gl.delete_shader(vs);
  if (fs != 0) u.gl.delete_shader(fs);
}

}  // namespace

void blending_off(const ImDrawList*, const ImDrawCmd*) {
  glDisable(GL_BLEND);
  GLint current = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  // The fixed pipeline of the older renderer has no program to replace.
  if (current <= 0) return;
  UntexturedProgram& u = g_untextured;
  if (!u.tried) make_untextured_program(u, static_cast<GLuint>(current));
  if (u.program == 0 || static_cast<GLuint>(current) != u.toolkit) return;
  GLfloat projection[16];
  u.gl.get_uniform(u.toolkit, u.toolkit_projection, projection);
  u.gl.use_program(u.program);
  u.gl.uniform_matrix4(u.projection, 1, GL_FALSE, projection);
  u.replaced = u.toolkit;
}

void blending_on(const ImDrawList*, const ImDrawCmd*) {
  glEnable(GL_BLEND);
  UntexturedProgram& u = g_untextured;
  if (u.replaced == 0) return;
  u.gl.use_program(u.replaced);
  u.replaced = 0;
}

void forget_opaque_fill_program() {
  UntexturedProgram& u = g_untextured;
  if (u.program != 0) u.gl.delete_program(u.program);
  u = UntexturedProgram{};
}

namespace {

bool opaque_vertex(const ImDrawVert& v, ImVec2 white) {
  return v.uv.x == white.x && v.uv.y == white.y && ((v.col >> IM_COL32_A_SHIFT) & 0xFF) == 0xFF;
}

}  // namespace

// A stretch of a command's indices: [first, end) in indices, opaque or not,
// with the area its triangles cover.
struct OpaqueStretch {
  unsigned first = 0;
  unsigned end = 0;
  bool opaque = false;
  float area = 0;
};

struct OpaqueFills::Scratch {
  std::vector<OpaqueStretch> stretches;
};

namespace {

using Stretch = OpaqueStretch;

// The command's triangles as stretches of opaque and other ones into
// `out`, the opaque stretches smaller than the least area counted with the
// others. Only an opaque triangle's area is worked out: a glyph's first
// vertex tells it is none.
void stretches_of(const ImDrawList& list, const ImDrawCmd& cmd, bool font_texture, ImVec2 white,
                  std::vector<Stretch>& out) {
  out.clear();
  const ImDrawIdx* idx = list.IdxBuffer.Data + cmd.IdxOffset;
  const ImDrawVert* vtx = list.VtxBuffer.Data + cmd.VtxOffset;
  // The stretch being gathered, put out when the kind changes.
  Stretch run;
  bool open = false;
  const auto put = [&out](Stretch s) {
    if (s.opaque && s.area < kOpaqueRunMinArea) s.opaque = false;
    if (!out.empty() && !out.back().opaque && !s.opaque) {
      out.back().end = s.end;
    } else {
      out.push_back(s);
    }
  };
  for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
    const ImDrawVert& a = vtx[idx[i]];
    bool opaque = font_texture && opaque_vertex(a, white);
    float area = 0;
    if (opaque) {
      const ImDrawVert& b = vtx[idx[i + 1]];
      const ImDrawVert& c = vtx[idx[i + 2]];
      opaque = opaque_vertex(b, white) && opaque_vertex(c, white);
      if (opaque) {
        area = std::fabs((b.pos.x - a.pos.x) * (c.pos.y - a.pos.y) - (c.pos.x - a.pos.x) * (b.pos.y - a.pos.y)) / 2;
      }
    }
    if (!open || run.opaque != opaque) {
      if (open) put(run);
      run = Stretch{i, i, opaque, 0};
      open = true;
    }
    run.end = i + 3;
    run.area += area;
  }
  if (open) {
    run.end = cmd.ElemCount;
    put(run);
  }
}

ImDrawCmd callback_cmd(const ImDrawCmd& near, ImDrawCallback fn) {
  ImDrawCmd c = near;
  c.ElemCount = 0;
  c.UserCallback = fn;
  c.UserCallbackData = nullptr;
  return c;
}

// A rectangle of one colour drawn as two triangles, and the pixels its
// command's scissor box lets through (rows from the top), as the renderer
// works the box out from the clip rectangle.
struct PlainRect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  ImU32 colour = 0;
  int sx0 = 0, sy0 = 0, sx1 = 0, sy1 = 0;
};

// The six indices from `first` of the command as one rectangle of one
// colour, split along a diagonal; none when they are anything else.
std::optional<PlainRect> plain_rect(const ImDrawList& list, const ImDrawCmd& cmd, unsigned first, float height) {
  if (first + 6 > cmd.ElemCount) return std::nullopt;
  const ImDrawVert* v[6];
  for (unsigned k = 0; k < 6; ++k) v[k] = &list.VtxBuffer.Data[cmd.VtxOffset + list.IdxBuffer.Data[cmd.IdxOffset + first + k]];
  if (!covers_a_rectangle(v)) return std::nullopt;
  PlainRect r{v[0]->pos.x, v[0]->pos.y, v[0]->pos.x, v[0]->pos.y, v[0]->col};
  for (const ImDrawVert* p : v) {
    if (p->col != r.colour) return std::nullopt;
    r.x0 = std::min(r.x0, p->pos.x);
    r.y0 = std::min(r.y0, p->pos.y);
    r.x1 = std::max(r.x1, p->pos.x);
    r.y1 = std::max(r.y1, p->pos.y);
  }
  const ImVec4& c = cmd.ClipRect;
  r.sx0 = static_cast<int>(c.x);
  r.sx1 = r.sx0 + static_cast<int>(c.z - c.x);
  r.sy1 = static_cast<int>(height) - static_cast<int>(height - c.w);
  r.sy0 = r.sy1 - static_cast<int>(c.w - c.y);
  return r;
}

// Whether `inner` writes no pixel that `outer` did not: the pixels it may
// reach within its scissor box are pixels that lie whole within outer's
// rectangle and its box.
bool covers(const PlainRect& outer, const PlainRect& inner) {
  const int x0 = std::max(static_cast<int>(std::floor(inner.x0)), inner.sx0);
  const int y0 = std::max(static_cast<int>(std::floor(inner.y0)), inner.sy0);
  const int x1 = std::min(static_cast<int>(std::ceil(inner.x1)), inner.sx1);
  const int y1 = std::min(static_cast<int>(std::ceil(inner.y1)), inner.sy1);
  if (x1 <= x0 || y1 <= y0) return true;
  return x0 >= std::max(static_cast<int>(std::ceil(outer.x0)), outer.sx0) &&
         y0 >= std::max(static_cast<int>(std::ceil(outer.y0)), outer.sy0) &&
         x1 <= std::min(static_cast<int>(std::floor(outer.x1)), outer.sx1) &&
         y1 <= std::min(static_cast<int>(std::floor(outer.y1)), outer.sy1);
}

}  // namespace

OpaqueFills::OpaqueFills() : scratch_(std::make_unique<Scratch>()) {}

OpaqueFills::OpaqueFills(ImDrawData* data, void* font_texture, float white_u, float white_v) : OpaqueFills() {
  make(data, font_texture, white_u, white_v);
}

OpaqueFills::~OpaqueFills() = default;

ImDrawData* OpaqueFills::make(ImDrawData* data, void* font_texture, float white_u, float white_v) {
  original_ = data;
  lists_.clear();
  runs_ = 0;
  const ImTextureID font = font_texture;
  const ImVec2 white(white_u, white_v);
  std::vector<Stretch>& stretches = scratch_->stretches;
  // Scissor boxes are worked out as the renderer does at scale 1 from the origin.
  const bool plain_boxes = data->FramebufferScale.x == 1 && data->FramebufferScale.y == 1 && data->DisplayPos.x == 0 &&
                           data->DisplayPos.y == 0;
  const float height = data->DisplaySize.y;
  for (int l = 0; l < data->CmdListsCount; ++l) {
    ImDrawList* list = data->CmdLists[l];
    ImDrawList* part = &lists_.next(*list, 0);
    bool blended = true;
    // The opaque rectangle the list drew last, when nothing was drawn after it.
    std::optional<PlainRect> last;
    for (const ImDrawCmd& c : list->CmdBuffer) {
      if (c.UserCallback != nullptr) {
        part->CmdBuffer.push_back(c);
        last.reset();
        continue;
      }
      stretches_of(*list, c, c.TextureId == font, white, stretches);
      for (const Stretch& s : stretches) {
        if (s.opaque == blended) {
          part->CmdBuffer.push_back(callback_cmd(c, s.opaque ? blending_off : blending_on));
          blended = !s.opaque;
          runs_ += s.opaque ? 1 : 0;
        }
        const auto add_piece = [part, &c](unsigned from, unsigned to) {
          if (to <= from) return;
          ImDrawCmd piece = c;
          piece.IdxOffset = c.IdxOffset + from;
          piece.ElemCount = to - from;
          part->CmdBuffer.push_back(piece);
        };
        if (!s.opaque || !plain_boxes) {
          add_piece(s.first, s.end);
          last.reset();
          continue;
        }
        // An opaque rectangle of the colour of the one drawn just before it,
        // which covers it (a pane's background over the window's), would
        // write the same pixels again: it is left out.
        unsigned from = s.first;
        for (unsigned i = s.first; i + 2 < s.end;) {
          const std::optional<PlainRect> r = i + 6 <= s.end ? plain_rect(*list, c, i, height) : std::nullopt;
          if (!r) {
            last.reset();
            i += 3;
            continue;
          }
          if (last && r->colour == last->colour && covers(*last, *r)) {
            add_piece(from, i);
            from = i + 6;
          } else {
            last = r;
          }
          i += 6;
        }
        add_piece(from, s.end);
      }
    }
    if (!blended) part->CmdBuffer.push_back(callback_cmd(part->CmdBuffer.back(), blending_on));
  }
  if (runs_ > 0) lists_.make_data(*data);
  return get();
}

ImDrawData* OpaqueFills::get() { return lists_.get(original_); }

}  // namespace tabloom::gui
