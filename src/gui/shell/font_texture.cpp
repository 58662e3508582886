// The atlas's texture: the atlas's coverage in one channel.
#include "gui/shell/internal/font_texture.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <cstddef>
#include <cstdint>

#include "gui/shell/internal/kept_frame.h"

namespace tabloom::gui {

namespace {

GLuint g_texture = 0;
bool g_modern = false;  // the renderer the texture was made for

}  // namespace

void prepare_renderer(bool modern) {
  // The toolkit's renderer makes its shaders and, with them, a font texture
  // of four channels from whatever the atlas holds. It is shown an empty
  // atlas of its own, so what it builds for the purpose is the toolkit's
  // small default font; the renderer keeps that small texture (its frames
  // make it afresh when it has none) and draws with ours. The atlas built
  // before the renderer started is neither converted nor uploaded by it.
  ImGuiIO& io = ImGui::GetIO();
  ImFontAtlas* const fonts = io.Fonts;
  ImFontAtlas placeholder;
  io.Fonts = &placeholder;
  if (modern) {
    ImGui_ImplOpenGL3_CreateDeviceObjects();
  } else {
    ImGui_ImplOpenGL2_CreateDeviceObjects();
  }
  io.Fonts = fonts;
}

void upload_font_texture(bool modern) {
  g_modern = modern;
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
  delete_font_texture();
  GLint last_texture = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &last_texture);
  glGenTextures(1, &g_texture);
  glBindTexture(GL_TEXTURE_2D, g_texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  if (modern) {
    // Read as white with the coverage for alpha, as the four-channel
    // texture the toolkit's shader expects reads.
    const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  } else {
    // The fixed pipeline's modulation of an alpha texture keeps the
    // vertex colour and multiplies its alpha by the coverage.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, width, height, 0, GL_ALPHA, GL_UNSIGNED_BYTE, pixels);
  }
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(last_texture));
  atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(g_texture)));
  note_texture_change();
}

void upload_font_texture_rows(int first, int count) {
  const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  if (g_texture == 0 || atlas.TexPixelsAlpha8 == nullptr || first < 0 || count <= 0 ||
      first + count > atlas.TexHeight) {
    return;
  }
  GLint last_texture = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &last_texture);
  glBindTexture(GL_TEXTURE_2D, g_texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  const unsigned char* rows = atlas.TexPixelsAlpha8 + static_cast<std::ptrdiff_t>(first) * atlas.TexWidth;
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, atlas.TexWidth, count, g_modern ? GL_RED : GL_ALPHA, GL_UNSIGNED_BYTE,
                  rows);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(last_texture));
  // Frames kept from before sampled none of the rows' new pictures, but a
  // kept frame is only trusted over an unchanged texture.
  note_texture_change();
}

void delete_font_texture() {
  if (g_texture != 0) glDeleteTextures(1, &g_texture);
  g_texture = 0;
  ImGui::GetIO().Fonts->SetTexID(nullptr);
}

}  // namespace tabloom::gui
