/*
 * Turns the UI of a World into one ImGui background draw list per frame and renders it with
 * OpenGL, using fonts loaded once at start-up. Draw opens the frame, stores the surface height and
 * the list in Impl, draws bare sliders, then the UISystem's graphics in their list order, then the
 * banner and the advert panel, and submits the result. UI rectangles count pixels with y up while
 * ImGui counts y down, so the drawing helpers convert on the way out. The list in Impl is borrowed
 * from ImGui for one frame, and the scratch vectors are reused from one graphic to the next, so
 * nothing may be kept from them.
 */
#include "platform/ui/imgui/imgui_ui_drawer.h"

// [SECTION] index: set-up, conversions, graphics (meshes, radial fills), texts, widget looks, the
// advert panel, the frame.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include "platform/log/log.h"
#include "platform/render/gl/gl_api.h"
#include "platform/render/gl/gl_render_backend.h"
#include "platform/render/gl/gl_texture_cache.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/services/local_ad_network.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_system.h"

namespace engine {
namespace {
constexpr float kAtlasFontSize = 40.0f;     // glyphs are rasterised once at this size and scaled
constexpr float kDisplayAtlasSize = 48.0f;  // the display font is drawn large: rasterised larger
// Inclusive pairs of first and last code point, closed by a zero. ImGui keeps the pointer and
// reads it when the atlas is built, so the array must outlive the constructor.
const ImWchar kRanges[] = {0x0020, 0x00FF, 0x2010, 0x2027, 0x2190, 0x2199, 0x2605, 0x2606, 0x2713, 0x2717, 0};
// The order must match the index FontFor computes: 1 is added for bold and 2 for italic.
const char* const kFaceFiles[4] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"};

// With the error_code overload a missing or unreadable path gives false instead of an exception.
bool FileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

bool Finite(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

ImU32 ToImColor(const Color& c) {
    // NaN and infinities become 0 before the clamp, because a clamp lets NaN through and
    // converting it to an integer has no defined result. 0.5 becomes 127.5 and rounds to 128.
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) * 255.0f)); };
    return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

Rect Intersect(const Rect& a, const Rect& b) {
    const glm::vec2 lo = glm::max(a.min(), b.min()), hi = glm::min(a.max(), b.max());
    // Rectangles that miss or only touch each other give a zero size, never a negative one, so
    // callers can test the width and height alone.
    if (hi.x <= lo.x || hi.y <= lo.y) return Rect{lo.x, lo.y, 0.0f, 0.0f};
    return Rect::MinMax(lo, hi);
}

// Where a ray from `centre` in direction `dir` leaves the rectangle.
glm::vec2 RayToEdge(const Rect& r, glm::vec2 centre, glm::vec2 dir) {
    // The nearest edge ahead wins. From the centre of a 200 by 100 rectangle, direction (0.6, 0.8)
    // meets the right edge at t = 166.7 and the top edge at t = 62.5, so the ray leaves through
    // the top. Components close to zero are skipped to avoid dividing by them.
    float t = FLT_MAX;
    if (dir.x > 1e-6f) t = std::min(t, (r.xMax() - centre.x) / dir.x);
    if (dir.x < -1e-6f) t = std::min(t, (r.xMin() - centre.x) / dir.x);
    if (dir.y > 1e-6f) t = std::min(t, (r.yMax() - centre.y) / dir.y);
    if (dir.y < -1e-6f) t = std::min(t, (r.yMin() - centre.y) / dir.y);
    // A zero direction, or a centre lying beyond the edge it faces, yields the centre itself,
    // which makes an empty triangle in the fan.
    if (t == FLT_MAX || t < 0.0f) t = 0.0f;
    return centre + dir * t;
}

// One unbreakable bit of text: a word, a stretch of spaces or a single newline. It points at its
// run in Impl::runs, so it is void once the next DrawText replaces that vector.
struct Piece {
    const TextRun* run = nullptr;
    const char* begin = nullptr;
    const char* end = nullptr;
    float width = 0.0f, size = 0.0f;
    ImFont* font = nullptr;
    bool space = false, newline = false;
};
// A span of the pieces vector, from first over count entries. The height is the largest piece size
// on the line, before line spacing.
struct Line {
    size_t first = 0, count = 0;
    float width = 0.0f, height = 0.0f;
};
} // namespace

// [SECTION] Set-up

struct ImGuiUiDrawer::Impl {
    // Held by reference, so the backend must outlive the drawer.
    GlRenderBackend& backend;
    ImGuiContext* context = nullptr;
    // The constructor fills every gap with the regular face, so no entry is null once it has
    // finished.
    ImFont* fonts[4] = {};   // regular, bold, oblique, bold oblique
    ImFont* display = nullptr;
    // Refreshed by each Draw before anything is drawn; ToWindow depends on it to turn y over.
    float surfaceHeight = 720.0f;
    ImDrawList* list = nullptr;
    // Shared by DrawMesh and DrawFramed; its content belongs to the graphic being drawn.
    VertexHelper vertices;
    std::vector<TextRun> runs;
    std::vector<Piece> pieces;
    std::vector<Line> lines;
    std::vector<ImVec2> polygon;
    // Slider fill rectangles by object, for the frame.
    struct FillOf {
        const GameObject* object;
        const Slider* slider;
    };
    // Raw pointers gathered from the current graphics before the first DrawGraphic call reads
    // them; they are not meant to survive into another frame.
    std::vector<FillOf> sliderFills;

    explicit Impl(GlRenderBackend& b) : backend(b) {}

    // On a surface 720 high, y = 700 near the top becomes 20.
    ImVec2 ToWindow(glm::vec2 pixel) const { return ImVec2(pixel.x, surfaceHeight - pixel.y); }
    // Turning y over swaps top and bottom, so yMax goes into the first corner to keep it the
    // smaller one. The false means the rectangle replaces ImGui's current clip; DrawGraphic has
    // already intersected it with the screen and the scroll views.
    void PushClip(const Rect& r) { list->PushClipRect(ToWindow({r.xMin(), r.yMax()}), ToWindow({r.xMax(), r.yMin()}), false); }

    Rect ClipFor(const GameObject* o, const Rect& screen) const;
    void DrawGraphic(const Graphic& g);
    void DrawMesh(const Graphic& g, const UiLayout& layout, ImTextureID texture, const Rect& uvRect, Color tint, float alpha);
    void DrawFramed(const Graphic& g, const RoundedFrame& frame, const UiLayout& layout, ImTextureID texture, const Rect& uvRect, Color tint,
                    float alpha, bool pressed);
    void DrawRadial(const Image& image, const Rect& r, ImTextureID texture, Color color);
    void DrawText(const Text& text, const UiLayout& layout);
    void DrawPlainSlider(const Slider& slider, const Rect& r, float alpha);
    void DrawCheckMark(const Rect& r, float alpha);
    Rect DrawAdvert(const LocalAdShow& show, float width, float height);
    void DrawBanner(const LocalBannerState& banner, float width, float height);
    ImFont* FontFor(bool bold, bool italic, bool displayFont) const {
        // Bold italic gives 1 + 2 = 3. The display font has a single face, so bold and italic have
        // no effect on it.
        return displayFont ? display : fonts[(bold ? 1 : 0) + (italic ? 2 : 0)];
    }
};

InterfaceFonts FindInterfaceFonts(const std::string& fontDir, const std::string& displayFont) {
    InterfaceFonts out;
    // A face that is not found keeps an empty path, which the constructor takes as a gap to fill.
    for (int i = 0; i < 4; ++i)
        if (const std::string path = fontDir + "/" + kFaceFiles[i]; FileExists(path)) out.faces[i] = path;
    if (out.faces[0].empty()) Log::Warning(fmt::format("Interface font: no DejaVuSans.ttf in '{}'; using ImGui's built-in font", fontDir));
    if (FileExists(displayFont)) {
        out.display = displayFont;
    } else {
        // Tells the constructor that the display font is already a DejaVu face, so it does not
        // merge the bold face on top.
        out.displayFallback = true;
        // This can still be empty when neither face exists; the constructor then falls back on its
        // bold slot.
        out.display = !out.faces[1].empty() ? out.faces[1] : out.faces[0];
        Log::Warning(fmt::format("Interface font: no display font '{}'; headlines use DejaVu Sans Bold", displayFont));
    }
    return out;
}

ImGuiUiDrawer::ImGuiUiDrawer(GlRenderBackend& backend, std::string fontDir, std::string displayFont) : m(std::make_unique<Impl>(backend)) {
    IMGUI_CHECKVERSION();
    // The context must exist and be current before GetIO or any font call.
    m->context = ImGui::CreateContext();
    ImGui::SetCurrentContext(m->context);
    ImGuiIO& io = ImGui::GetIO();
    // Null names stop ImGui from writing its settings and log files to the working directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    const InterfaceFonts files = FindInterfaceFonts(fontDir, displayFont);
    for (int i = 0; i < 4; ++i)
        if (!files.faces[i].empty()) m->fonts[i] = io.Fonts->AddFontFromFileTTF(files.faces[i].c_str(), kAtlasFontSize, nullptr, kRanges);
    // Must come before the loop below, which copies the regular face into the other empty slots.
    if (!m->fonts[0]) m->fonts[0] = io.Fonts->AddFontDefault();
    for (ImFont*& f : m->fonts)
        if (!f) f = m->fonts[0];
    if (!files.display.empty()) {
        m->display = io.Fonts->AddFontFromFileTTF(files.display.c_str(), kDisplayAtlasSize, nullptr, kRanges);
        // Signs the display font lacks (arrows, stars, ticks) come from the bold face.
        if (m->display && !files.displayFallback && !files.faces[1].empty()) {
            // Merge mode adds glyphs to the font added last, so this call has to follow the
            // display font's directly. Glyphs that font already has are kept.
            ImFontConfig merge;
            merge.MergeMode = true;
            io.Fonts->AddFontFromFileTTF(files.faces[1].c_str(), kDisplayAtlasSize, &merge, kRanges);
        }
    }
    if (!m->display) m->display = m->fonts[1];
    // Needs a current OpenGL context, as do the destructor's shutdown and each Draw.
    ImGui_ImplOpenGL3_Init(kGlslVersion);
}

ImGuiUiDrawer::~ImGuiUiDrawer() {
    // The calls below act on whichever context is current, so this drawer's own is selected first.
    // The renderer is shut down before the context is destroyed because its data hangs on that
    // context.
    ImGui::SetCurrentContext(m->context);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext(m->context);
}

// [SECTION] Graphics

// Scroll views above an object clip it to their viewport.
Rect ImGuiUiDrawer::Impl::ClipFor(const GameObject* o, const Rect& screen) const {
    Rect clip = screen;
    // The walk starts at the object itself, so a graphic on the same object as the ScrollRect is
    // clipped too. Nested views narrow the result step by step.
    for (const GameObject* p = o; p;) {
        if (const ScrollRect* s = p->GetComponent<ScrollRect>(); s && s->isActiveAndEnabled()) {
            const RectTransform* viewport = s->viewport.get();
            // Without a viewport the scroll view's own rectangle clips; if that has no layout
            // either, the clip stays as it was.
            const Rect area = viewport ? viewport->screenRect() : ComputeUiLayout(p) ? ComputeUiLayout(p)->screenRect() : clip;
            clip = Intersect(clip, area);
        }
        const Transform* parent = p->transform().parent();
        p = parent ? parent->gameObject() : nullptr;
    }
    return clip;
}

void ImGuiUiDrawer::Impl::DrawGraphic(const Graphic& g) {
    const GameObject* o = g.gameObject();
    const std::optional<UiLayout> layout = ComputeUiLayout(o);
    if (!layout) return;
    const Rect screen{0.0f, 0.0f, static_cast<float>(ImGui::GetIO().DisplaySize.x), surfaceHeight};
    Rect clip = ClipFor(o, screen);
    // A slider's fill is cut from the right rather than resized: 200 pixels wide at a normalised
    // value of 0.25 shows its left 50 pixels, and at 0 nothing is left and the test below returns.
    for (const FillOf& f : sliderFills) {
        if (f.object != o) continue;
        const Rect r = layout->screenRect();
        clip = Intersect(clip, Rect{r.x, r.y, r.width * f.slider->normalizedValue(), r.height});
    }
    // Returning before PushClip keeps the clip stack balanced. After the push, each way out has to
    // pop once.
    if (clip.width <= 0.0f || clip.height <= 0.0f) return;
    PushClip(clip);
    if (const auto* text = dynamic_cast<const Text*>(&g)) {
        DrawText(*text, *layout);
        list->PopClipRect();
        return;
    }
    const float groupAlpha = EvaluateCanvasGroups(o).alpha;
    Color tint = Colors::white;
    // Only a Selectable on the graphic's own object tints it; one on a parent has no effect here.
    const Selectable* widget = o->GetComponent<Selectable>();
    if (widget) {
        // The tint multiplies the graphic's colour: a disabled widget is darkened and half
        // transparent, a pressed one only darkened. Disabled is tested first and wins over
        // pressed.
        if (!widget->IsInteractable()) tint = Color(0.78f, 0.78f, 0.78f, 0.5f);
        else if (widget->isPressed()) tint = Color(0.78f, 0.78f, 0.78f, 1.0f);
    }
    // Stays null when there is no picture or the lookup returns 0; the graphic is then drawn in
    // plain colour.
    ImTextureID texture = nullptr;
    Rect uvRect{0.0f, 0.0f, 1.0f, 1.0f};
    if (const auto* image = dynamic_cast<const Image*>(&g)) {
        if (!image->sprite.empty())
            if (unsigned id = backend.textures().Get(image->sprite)) texture = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(id));
        // Horizontal and vertical fills go on to the mesh path below. Radial ones are built here
        // as a fan and leave early, so they get neither a RoundedFrame nor a check mark.
        const bool radial = image->type == ImageType::Filled && image->fillMethod != FillMethod::Horizontal &&
                            image->fillMethod != FillMethod::Vertical;
        if (radial) {
            DrawRadial(*image, layout->screenRect(), texture, image->color * tint * Color(1, 1, 1, groupAlpha));
            list->PopClipRect();
            return;
        }
    } else if (const auto* raw = dynamic_cast<const RawImage*>(&g)) {
        unsigned id = 0;
        // A render texture takes precedence; the named asset is looked up only when none is set.
        if (RenderTexture* picture = raw->texture.get()) id = backend.TextureOf(picture);
        else if (!raw->textureAsset.empty()) id = backend.textures().Get(raw->textureAsset);
        if (id) texture = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(id));
        uvRect = raw->uvRect;
    }
    const RoundedFrame* frame = o->GetComponent<RoundedFrame>();
    // The frame replaces the mesh instead of being laid over it, so exactly one of the two draws
    // the body.
    if (frame && frame->isActiveAndEnabled()) DrawFramed(g, *frame, *layout, texture, uvRect, tint, groupAlpha, widget && widget->isPressed());
    else DrawMesh(g, *layout, texture, uvRect, tint, groupAlpha);
    // The tick goes on last, over the body, and fades with both the canvas groups and the
    // graphic's own alpha.
    if (const auto* toggle = dynamic_cast<const Toggle*>(widget); toggle && toggle->isOn()) DrawCheckMark(layout->screenRect(), groupAlpha * g.color.a);
    list->PopClipRect();
}

void ImGuiUiDrawer::Impl::DrawMesh(const Graphic& g, const UiLayout& layout, ImTextureID texture, const Rect& uvRect, Color tint,
                                   float alpha) {
    g.BuildMesh(vertices);
    const auto& v = vertices.vertices();
    const auto& idx = vertices.indices();
    // Leaves before the texture is pushed, so push and pop stay paired.
    if (v.empty() || idx.empty()) return;
    // Untextured vertices sample the white pixel in the font atlas, so they can share the atlas
    // texture with text and need no texture change.
    const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
    if (texture) list->PushTextureID(texture);
    // Reserves as many vertices as indices. PrimVtx writes one of each, so the loop must call it
    // exactly once per index or the buffers would end in unwritten entries.
    list->PrimReserve(static_cast<int>(idx.size()), static_cast<int>(idx.size()));
    // One vertex per index: ImGui's 16-bit indices then never overflow inside one graphic.
    for (uint32_t i : idx) {
        const UIVertex& vertex = v[i];
        const glm::vec2 pixel = layout.pivotPixels + glm::vec2(vertex.position) * layout.scale;
        // Mesh coordinates run over the chosen part of the picture: with uvRect x = 0.5 and width
        // 0.5, a vertex at 0.5 samples 0.75.
        const ImVec2 uv = texture ? ImVec2(uvRect.x + vertex.uv.x * uvRect.width, uvRect.y + vertex.uv.y * uvRect.height) : white;
        Color c = vertex.color * tint;
        c.a *= alpha;
        list->PrimVtx(ToWindow(pixel), uv, ToImColor(c));
    }
    if (texture) list->PopTextureID();
}

// A framed panel over the bounds of the graphic's vertex list (so linear fills frame what they show):
// shadow, the shaded rounded body (the sprite's picture rounded when it has one), the highlight along
// the top edge and the border.
void ImGuiUiDrawer::Impl::DrawFramed(const Graphic& g, const RoundedFrame& frame, const UiLayout& layout, ImTextureID texture,
                                     const Rect& uvRect, Color tint, float alpha, bool pressed) {
    g.BuildMesh(vertices);
    const auto& v = vertices.vertices();
    if (v.empty() || vertices.indices().empty()) return;
    // Starting from the opposite extremes lets the first vertex set both bounds. Texture
    // coordinates are bounded along with positions, so a half-filled picture shows half its image
    // instead of squeezing the whole one in.
    glm::vec2 lo{FLT_MAX}, hi{-FLT_MAX};
    glm::vec2 uvLo{FLT_MAX}, uvHi{-FLT_MAX};
    for (const UIVertex& vertex : v) {
        const glm::vec2 pixel = layout.pivotPixels + glm::vec2(vertex.position) * layout.scale;
        lo = glm::min(lo, pixel);
        hi = glm::max(hi, pixel);
        uvLo = glm::min(uvLo, vertex.uv);
        uvHi = glm::max(uvHi, vertex.uv);
    }
    if (hi.x - lo.x < 0.5f || hi.y - lo.y < 0.5f) return;
    // Pixels per canvas unit. The absolute value keeps radii and widths positive under a mirrored
    // scale.
    const float unit = std::fabs(layout.scale.y);
    auto finite = [](float f, float fallback) { return std::isfinite(f) ? f : fallback; };
    // At most half the shorter side: a 200 by 40 panel asking for 30 pixels gets 20, which makes
    // its ends half circles.
    const float radius = std::clamp(finite(frame.cornerRadius, 0.0f) * unit, 0.0f, std::min(hi.x - lo.x, hi.y - lo.y) * 0.5f);
    // Rounded panels limit the border to the radius, so the radius less half the border, used for
    // the stroke below, stays positive. Square ones are capped at 64 pixels.
    const float border = std::clamp(finite(frame.borderWidth, 0.0f) * unit, 0.0f, radius > 0.0f ? radius : 64.0f);
    const ImVec2 a = ToWindow({lo.x, hi.y}), b = ToWindow({hi.x, lo.y});   // top left, bottom right in window pixels
    // One colour for the whole body, taken from the first vertex; differences between vertices are
    // not carried over.
    Color body = v.front().color * tint;
    body.a *= alpha;
    // The border and the highlight fade with the groups above, not with the body: a see-through body
    // with a border is a frame around what lies under it.
    const float fade = alpha * tint.a;
    if (fade <= 0.0f) return;
    // The offset is in y-up units, so a negative y drops the shadow below the panel.
    const glm::vec2 shadow = Finite(frame.shadowOffset) ? frame.shadowOffset * unit : glm::vec2(0.0f);
    if (shadow != glm::vec2(0.0f) && !pressed) {
        // Under an opaque body a shadow straight down shows only below it: drawn in that strip alone.
        const bool strip = body.a >= 0.99f && shadow.x == 0.0f && shadow.y < 0.0f;
        // The strip begins one radius above the bottom edge so the shadow also fills the gaps
        // beside the rounded corners. With radius 12 and offset -6 it runs from 12 pixels above
        // the edge to 6 below. The true keeps the scroll clip in force.
        if (strip) list->PushClipRect(ImVec2(a.x, b.y - radius), ImVec2(b.x, b.y - shadow.y), true);
        list->AddRectFilled(ImVec2(a.x + shadow.x, a.y - shadow.y), ImVec2(b.x + shadow.x, b.y - shadow.y),
                            ToImColor(WithAlpha(frame.shadowColor, frame.shadowColor.a * body.a)), radius);
        if (strip) list->PopClipRect();
    }
    // Marks where the body's vertices begin. The shade loop recolours from here to the end of the
    // buffer, so the shadow has to be added before this point and the highlight and border after
    // the loop.
    const int first = list->VtxBuffer.Size;
    if (texture) {
        // The window's top left corner is the high-y side of the mesh, so it pairs with uvHi.y.
        // Swapping the two would turn the picture upside down.
        const ImVec2 uv0(uvRect.x + uvLo.x * uvRect.width, uvRect.y + uvHi.y * uvRect.height);
        const ImVec2 uv1(uvRect.x + uvHi.x * uvRect.width, uvRect.y + uvLo.y * uvRect.height);
        list->AddImageRounded(texture, a, b, uv0, uv1, ToImColor(body), radius);
    } else if (body.a > 0.0f) {
        list->AddRectFilled(a, b, ToImColor(body), radius);
    }
    // The vertical shade: each vertex's colour scaled by its height in the panel (turned over while pressed).
    const float shade = std::clamp(finite(frame.shade, 0.0f), 0.0f, 1.0f) * (pressed ? -0.6f : 1.0f);
    if (shade != 0.0f) {
        for (int i = first; i < list->VtxBuffer.Size; ++i) {
            ImDrawVert& vert = list->VtxBuffer[i];
            // The clamp is for the anti-aliasing fringe, whose vertices lie slightly outside the
            // panel; the minimum of 1 tames very thin panels.
            const float t = std::clamp((vert.pos.y - a.y) / std::max(b.y - a.y, 1.0f), 0.0f, 1.0f);   // 0 top, 1 bottom
            // A shade of 0.2 gives 1.2 at the top, 1.0 in the middle and 0.8 at the bottom;
            // pressed, it gives 0.88 to 1.12. Alpha is left alone below, so the soft edges
            // survive.
            const float factor = 1.0f + shade * (1.0f - 2.0f * t);
            ImVec4 c = ImGui::ColorConvertU32ToFloat4(vert.col);
            c.x = std::min(c.x * factor, 1.0f);
            c.y = std::min(c.y * factor, 1.0f);
            c.z = std::min(c.z * factor, 1.0f);
            vert.col = ImGui::ColorConvertFloat4ToU32(c);
        }
    }
    if (frame.highlight > 0.0f && !pressed && body.a > 0.0f) {
        // Keeps the line clear of the border and most of the corner curve: border 2 and radius 20
        // give 2 + 7 = 9 pixels at each end. Panels too narrow for both insets get no line.
        const float inset = border + std::max(1.0f, radius * 0.35f);
        const float y = a.y + border + std::max(1.5f, 2.0f * unit);
        if (b.x - a.x > 2.0f * inset)
            list->AddLine(ImVec2(a.x + inset, y), ImVec2(b.x - inset, y), ToImColor({1.0f, 1.0f, 1.0f, std::min(frame.highlight, 1.0f) * fade}),
                          std::max(1.0f, 2.0f * unit));
    }
    if (border > 0.0f) {
        // ImGui centres a stroke on its path, so moving the path in by half the width keeps the
        // border inside the panel, and shrinking the radius equally keeps the outer curve in line
        // with the body's.
        const float h = border * 0.5f;
        list->AddRect(ImVec2(a.x + h, a.y + h), ImVec2(b.x - h, b.y - h), ToImColor(WithAlpha(frame.borderColor, frame.borderColor.a * fade)),
                      std::max(0.0f, radius - h), 0, border);
    }
}

// Radial fills: a fan from the fill's centre (the rectangle's centre, an edge's middle or a corner)
// over fillAmount of the method's angle, starting at fillOrigin, cut at the rectangle's edges.
void ImGuiUiDrawer::Impl::DrawRadial(const Image& image, const Rect& r, ImTextureID texture, Color color) {
    const float amount = image.fillAmount();
    if (amount <= 0.0f) return;
    glm::vec2 centre = r.center();
    // Radial360 starts at the origin's direction; the others cover [lowest, lowest + total] and start
    // at the end a clockwise (or counter-clockwise) sweep begins from. Angles counter-clockwise from +x.
    float total = 360.0f, start = 0.0f;
    // Keeps an out-of-range origin from reading past the four-entry tables below.
    const int origin = std::clamp(image.fillOrigin, 0, 3);
    switch (image.fillMethod) {
    case FillMethod::Radial360: {
        const float starts[4] = {270.0f, 0.0f, 90.0f, 180.0f};   // bottom, right, top, left
        start = starts[origin];
        break;
    }
    case FillMethod::Radial180: {
        total = 180.0f;
        // Each centre is the middle of the origin's edge, and the half turn from lowest faces into
        // the rectangle. Bottom, clockwise, at 0.5 starts at 180 and ends at 90 degrees, which
        // shows the left half.
        const glm::vec2 centres[4] = {{r.center().x, r.yMin()}, {r.xMin(), r.center().y}, {r.center().x, r.yMax()}, {r.xMax(), r.center().y}};
        const float lowest[4] = {0.0f, 270.0f, 180.0f, 90.0f};   // bottom, left, top, right
        centre = centres[origin];
        start = lowest[origin] + (image.fillClockwise ? total : 0.0f);
        break;
    }
    // Quarter turns around a corner. DrawGraphic keeps horizontal and vertical fills away from
    // here, since this branch would draw them as corners too.
    default: {
        total = 90.0f;
        const glm::vec2 corners[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
        const float lowest[4] = {0.0f, 270.0f, 180.0f, 90.0f};   // bottom left, top left, top right, bottom right
        centre = corners[origin];
        start = lowest[origin] + (image.fillClockwise ? total : 0.0f);
        break;
    }
    }
    // Clockwise on screen (y up) is a falling angle.
    const float sweep = total * amount * (image.fillClockwise ? -1.0f : 1.0f);
    // One triangle for each 4 degrees or part of them, and at least two: a full circle takes 90, a
    // 22.5 degree sweep 6. Small steps keep the fan close to the rectangle's outline where it
    // turns a corner.
    const int steps = std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) / 4.0f)));
    const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
    // The picture is fixed to the full rectangle, so a growing fill uncovers it without moving or
    // stretching it. The lower limits avoid dividing by zero for an empty rectangle.
    auto uvOf = [&](glm::vec2 p) {
        if (!texture) return white;
        return ImVec2((p.x - r.x) / std::max(r.width, 1e-3f), (p.y - r.y) / std::max(r.height, 1e-3f));
    };
    const ImU32 col = ToImColor(color);
    if (texture) list->PushTextureID(texture);
    // Must equal what the loop emits: three PrimVtx calls per step.
    list->PrimReserve(steps * 3, steps * 3);
    glm::vec2 previous = RayToEdge(r, centre, {std::cos(glm::radians(start)), std::sin(glm::radians(start))});
    for (int i = 1; i <= steps; ++i) {
        const float a = glm::radians(start + sweep * static_cast<float>(i) / static_cast<float>(steps));
        const glm::vec2 p = RayToEdge(r, centre, {std::cos(a), std::sin(a)});
        list->PrimVtx(ToWindow(centre), uvOf(centre), col);
        list->PrimVtx(ToWindow(previous), uvOf(previous), col);
        list->PrimVtx(ToWindow(p), uvOf(p), col);
        // The next triangle starts on the very point where this one ended, so no gap opens between
        // them.
        previous = p;
    }
    if (texture) list->PopTextureID();
}

// [SECTION] Texts

void ImGuiUiDrawer::Impl::DrawText(const Text& text, const UiLayout& layout) {
    // Kept in a member because the pieces below hold pointers to these runs until the text is
    // drawn.
    runs = text.runs();
    if (runs.empty()) return;
    const Rect r = layout.screenRect();
    // A zero vertical scale counts as 1.
    const float scale = std::fabs(layout.scale.y) > 0.0f ? std::fabs(layout.scale.y) : 1.0f;
    pieces.clear();
    for (const TextRun& run : runs) {
        ImFont* font = FontFor(run.bold, run.italic, text.font == "display");
        // A run without a size of its own takes the text's font size.
        const float size = static_cast<float>(run.size > 0 ? run.size : text.fontSize) * scale;
        if (size < 0.5f) continue;
        const char* p = run.text.data();
        const char* end = p + run.text.size();
        while (p < end) {
            // "Hi  you" followed by a newline becomes four pieces: "Hi", the two spaces, "you" and
            // the newline. The end of a run also ends a piece, since font and size may change
            // there.
            Piece piece{&run, p, p, 0.0f, size, font, false, false};
            if (*p == '\n') {
                piece.newline = true;
                piece.end = p + 1;
            } else if (*p == ' ') {
                piece.space = true;
                while (piece.end < end && *piece.end == ' ') ++piece.end;
            } else {
                while (piece.end < end && *piece.end != ' ' && *piece.end != '\n') ++piece.end;
            }
            if (!piece.newline) piece.width = font->CalcTextSizeA(size, FLT_MAX, 0.0f, piece.begin, piece.end).x;
            pieces.push_back(piece);
            p = piece.end;
        }
    }
    // Lines: wrap at spaces to the rectangle's width (a word wider than the line stands alone).
    lines.clear();
    Line line;
    float lineSizeDefault = static_cast<float>(text.fontSize) * scale;
    // Closes the current line and starts an empty one at piece index next. The caller must set
    // line.count first.
    auto finish = [&](size_t next) {
        // Trailing spaces do not count for alignment.
        size_t n = line.count;
        // Only the width is reduced; the spaces stay in the count, where they draw nothing.
        float w = line.width;
        while (n > 0 && pieces[line.first + n - 1].space) w -= pieces[line.first + --n].width;
        line.width = w;
        // A blank line has no pieces to measure, so it takes the height of the text's own font
        // size.
        if (line.height <= 0.0f) line.height = lineSizeDefault;
        lines.push_back(line);
        line = Line{next, 0, 0.0f, 0.0f};
    };
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& piece = pieces[i];
        if (piece.newline) {
            line.count = i - line.first;
            finish(i + 1);
            continue;
        }
        // The half pixel absorbs rounding in the measured widths: in a 100 pixel rectangle a line
        // of 70 plus a word of 40 wraps. Requiring a non-empty line stops an overlong word from
        // leaving a blank line before it. After the wrap the word goes on to be placed on the new
        // line.
        if (!piece.space && line.width + piece.width > r.width + 0.5f && line.width > 0.0f) {
            line.count = i - line.first;
            finish(i);
        }
        // This holds at the start of any line, the first one and those after a newline included.
        if (piece.space && line.width == 0.0f) {
            line.first = i + 1;   // no leading spaces on a wrapped line
            continue;
        }
        line.width += piece.width;
        line.height = std::max(line.height, piece.size);
        line.count = i + 1 - line.first;
    }
    // The last line has no newline to close it. A text that ends in a newline therefore gets one
    // more blank line, which counts towards the height used for vertical alignment.
    finish(pieces.size());

    // With 0.1 as the first argument std::max also returns 0.1 for NaN.
    const float spacing = std::max(0.1f, text.lineSpacing);
    float total = 0.0f;
    for (const Line& l : lines) total += l.height * spacing;
    const float outline = std::isfinite(text.outlineWidth) ? std::clamp(text.outlineWidth, 0.0f, 16.0f) * scale : 0.0f;
    const glm::vec2 shadow = Finite(text.shadowOffset) ? glm::clamp(text.shadowOffset, -32.0f, 32.0f) * scale : glm::vec2(0.0f);
    const int anchor = static_cast<int>(text.alignment);
    // Alignment counts row by row, so 5 means column 2 and row 1: middle right.
    const int column = anchor % 3, row = anchor / 3;   // 0 upper/left, 1 middle/centre, 2 lower/right
    // The top of the first line, with y up; lines then go downwards. Middle alignment lets text
    // that is too tall spill out evenly above and below.
    float top = row == 0 ? r.yMax() : row == 1 ? r.center().y + total * 0.5f : r.yMin() + total;
    for (const Line& l : lines) {
        const float x0 = column == 0 ? r.xMin() : column == 1 ? r.center().x - l.width * 0.5f : r.xMax() - l.width;
        float x = x0;
        const float lineHeight = l.height * spacing;
        for (size_t k = 0; k < l.count; ++k) {
            const Piece& piece = pieces[l.first + k];
            if (piece.newline) continue;
            // Spaces only advance x. For the baseline shift, a 20 pixel piece on a 40 pixel line
            // starts (40 - 20) * 0.8 = 16 pixels below the line's top.
            if (!piece.space) {
                // Pieces share the line's baseline: smaller ones sit lower in the line box.
                const float y = top - (l.height - piece.size) * 0.8f;
                // Whole pixels keep the glyphs sharp. The running x stays fractional, so the
                // rounding does not add up along the line.
                const glm::vec2 at{std::floor(x), std::floor(y)};
                const float alpha = piece.run->color.a;
                // Shadow, outline and glyphs are drawn in this order so that each covers the one
                // before. The first two also fade with the run's own alpha.
                if (shadow != glm::vec2(0.0f))
                    list->AddText(piece.font, piece.size, ToWindow(at + shadow), ToImColor(WithAlpha(text.shadowColor, text.shadowColor.a * alpha)),
                                  piece.begin, piece.end);
                if (outline > 0.0f) {
                    const ImU32 col = ToImColor(WithAlpha(text.outlineColor, text.outlineColor.a * alpha));
                    // Four diagonal copies: an outline that reads at these widths for half the fill of eight.
                    for (const glm::vec2 d : {glm::vec2(1, 1), glm::vec2(-1, 1), glm::vec2(1, -1), glm::vec2(-1, -1)})
                        list->AddText(piece.font, piece.size, ToWindow(at + d * outline), col, piece.begin, piece.end);
                }
                list->AddText(piece.font, piece.size, ToWindow(at), ToImColor(piece.run->color), piece.begin, piece.end);
            }
            x += piece.width;
        }
        top -= lineHeight;
    }
}

// [SECTION] Widget looks

void ImGuiUiDrawer::Impl::DrawPlainSlider(const Slider& slider, const Rect& r, float alpha) {
    // A rectangle up to 64 pixels high becomes the bar itself. A taller one gets a slim bar in its
    // middle: 400 by 300 gives 320 by 15.
    const float h = r.height <= 64.0f ? r.height : std::clamp(r.height * 0.05f, 8.0f, 32.0f);
    const float w = r.height <= 64.0f ? r.width : r.width * 0.8f;
    const Rect track{r.center().x - w * 0.5f, r.center().y - h * 0.5f, w, h};
    const Rect fill{track.x, track.y, track.width * slider.normalizedValue(), track.height};
    list->AddRectFilled(ToWindow({track.xMin(), track.yMax()}), ToWindow({track.xMax(), track.yMin()}),
                        ToImColor({0.1f, 0.1f, 0.14f, 0.85f * alpha}), h * 0.5f);
    // Slivers under half a pixel are left out, so an empty slider shows only its track.
    if (fill.width > 0.5f)
        list->AddRectFilled(ToWindow({fill.xMin(), fill.yMax()}), ToWindow({fill.xMax(), fill.yMin()}), ToImColor({0.35f, 0.85f, 0.3f, alpha}),
                            h * 0.5f);
    list->AddRect(ToWindow({track.xMin(), track.yMax()}), ToWindow({track.xMax(), track.yMin()}), ToImColor({1, 1, 1, 0.6f * alpha}), h * 0.5f,
                  0, 2.0f);
}

void ImGuiUiDrawer::Impl::DrawCheckMark(const Rect& r, float alpha) {
    const float s = std::min(r.width, r.height) * 0.5f;
    // The tick is centred in a square at the left end of the rectangle, so on a toggle 300 wide
    // and 40 high it sits 20 pixels from the left edge.
    const glm::vec2 c{r.xMin() + std::min(r.width, r.height) * 0.5f, r.center().y};
    // Offsets are in halves of that square's side, with y up: left arm, low point, right tip.
    const ImVec2 points[3] = {ToWindow(c + glm::vec2(-0.45f, 0.0f) * s), ToWindow(c + glm::vec2(-0.12f, -0.35f) * s),
                              ToWindow(c + glm::vec2(0.5f, 0.4f) * s)};
    list->AddPolyline(points, 3, ToImColor({1.0f, 1.0f, 1.0f, alpha}), 0, std::max(2.0f, s * 0.18f));
}

// [SECTION] The advert panel

Rect ImGuiUiDrawer::Impl::DrawAdvert(const LocalAdShow& show, float width, float height) {
    // This panel is laid out directly in window coordinates with y down; only the returned
    // rectangle is turned back.
    list->AddRectFilled(ImVec2(0, 0), ImVec2(width, height), IM_COL32(12, 14, 24, 250));
    // Sizes are designed for a shorter side of 720 pixels: a 1080 by 1920 surface gives 1.5.
    const float unit = std::min(width, height) / 720.0f;
    auto centred = [&](const std::string& s, float size, float y, ImU32 col, ImFont* font) {
        const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, s.c_str());
        list->AddText(font, size, ImVec2((width - extent.x) * 0.5f, y), col, s.c_str());
    };
    const bool rewarded = show.adType == AdType::RewardedVideo;
    centred(rewarded ? "REWARDED VIDEO" : "ADVERTISEMENT", 64.0f * unit, height * 0.3f, IM_COL32(255, 214, 64, 255), fonts[1]);
    if (!show.placement.empty()) centred(show.placement, 28.0f * unit, height * 0.3f + 80.0f * unit, IM_COL32(200, 200, 210, 255), fonts[0]);
    // Rounds up, so the countdown shows 1 until the time has fully run out: 1 gives 1, 2000 gives
    // 2 and 2001 gives 3.
    const long long seconds = (show.remaining.count() + 999) / 1000;
    const std::string status = show.played ? std::string(rewarded ? "Reward earned: close the video" : "Close the advert to go on")
                                           : fmt::format("{} in {} s", rewarded ? "Reward" : "Ends", seconds);
    centred(status, 36.0f * unit, height * 0.55f, IM_COL32(255, 255, 255, 255), fonts[0]);
    // The close button, top right.
    const float size = 72.0f * unit, margin = 24.0f * unit;
    const ImVec2 a(width - margin - size, margin), b(width - margin, margin + size);
    list->AddRectFilled(a, b, IM_COL32(60, 60, 72, 255), size * 0.5f);
    list->AddRect(a, b, IM_COL32(255, 255, 255, 200), size * 0.5f, 0, 2.0f);
    const float inset = size * 0.3f;
    list->AddLine(ImVec2(a.x + inset, a.y + inset), ImVec2(b.x - inset, b.y - inset), IM_COL32(255, 255, 255, 255), 4.0f * unit);
    list->AddLine(ImVec2(b.x - inset, a.y + inset), ImVec2(a.x + inset, b.y - inset), IM_COL32(255, 255, 255, 255), 4.0f * unit);
    // Back to y up, where a rectangle starts at its lower edge: on a 720 by 720 surface the button
    // ends at y = 96 in the window, so this returns y = 624. Draw keeps it in m_closeButton.
    return Rect{a.x, height - b.y, size, size};
}

// A strip the banner's height (in 720-pixel units, like the panel's text) along the bottom, across the width (the
// game shows its banner at the bottom only).
void ImGuiUiDrawer::Impl::DrawBanner(const LocalBannerState& banner, float width, float height) {
    const float unit = std::min(width, height) / 720.0f;
    // A height of zero or less still gives a strip one unit high. A height of 100 on a surface
    // whose shorter side is 1440 becomes 200 pixels.
    const float h = std::max(static_cast<float>(banner.height), 1.0f) * unit;
    const ImVec2 a(0.0f, height - h), b(width, height);
    list->AddRectFilled(a, b, IM_COL32(240, 240, 236, 255));
    list->AddLine(a, ImVec2(b.x, a.y), IM_COL32(120, 120, 130, 255), 2.0f);
    const std::string label = "AD  " + (banner.placement.empty() ? std::string("banner") : banner.placement);
    const float size = h * 0.5f;
    const ImVec2 extent = fonts[1]->CalcTextSizeA(size, FLT_MAX, 0.0f, label.c_str());
    list->AddText(fonts[1], size, ImVec2((width - extent.x) * 0.5f, a.y + (h - extent.y) * 0.5f), IM_COL32(60, 60, 70, 255), label.c_str());
}

// [SECTION] The frame

void ImGuiUiDrawer::Draw(World& world, int width, int height, float deltaSeconds) {
    ImGui::SetCurrentContext(m->context);
    ImGuiIO& io = ImGui::GetIO();
    // A minimised window may report a size of zero; at least one pixel keeps the divisions and
    // projections valid.
    io.DisplaySize = ImVec2(static_cast<float>(std::max(1, width)), static_cast<float>(std::max(1, height)));
    // ImGui expects a positive time step, so a paused frame with zero is raised to a tiny one.
    io.DeltaTime = std::max(deltaSeconds, 1e-4f);
    m->surfaceHeight = io.DisplaySize.y;
    // The renderer's NewFrame comes first because it creates the GL objects it still lacks, and
    // ImGui::NewFrame must run before the draw list is fetched.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    m->list = ImGui::GetBackgroundDrawList();

    if (UISystem* ui = world.GetSystem<UISystem>()) {
        const std::vector<Graphic*> graphics = ui->DrawList();
        // Must be complete before the first DrawGraphic, since a fill may come earlier in the list
        // than its slider. Only sliders that share an object with a listed graphic are entered.
        m->sliderFills.clear();
        for (Graphic* g : graphics)
            if (const auto* s = g->gameObject()->GetComponent<Slider>(); s && s->fillRect)
                m->sliderFills.push_back({s->fillRect->gameObject(), s});
        // Sliders without any graphic of their own (a bare progress bar) get the plain look, in order.
        std::vector<const Slider*> drawnSliders;
        // Walks from each graphic to the root, so a slider counts as drawn when a graphic sits on
        // it or anywhere beneath it. Repeated entries do no harm, as the list is only searched.
        for (Graphic* g : graphics) {
            for (const GameObject* o = g->gameObject(); o;) {
                if (const Slider* s = o->GetComponent<Slider>()) drawnSliders.push_back(s);
                const Transform* p = o->transform().parent();
                o = p ? p->gameObject() : nullptr;
            }
        }
        for (Slider* s : world.FindObjectsOfType<Slider>()) {
            if (!s->isActiveAndEnabled() || !FindRootCanvas(s->gameObject())) continue;
            if (std::find(drawnSliders.begin(), drawnSliders.end(), s) != drawnSliders.end()) continue;
            if (const std::optional<UiLayout> l = ComputeUiLayout(s->gameObject()))
                m->DrawPlainSlider(*s, l->screenRect(), EvaluateCanvasGroups(s->gameObject()).alpha);
        }
        // Comes after the plain sliders, so graphics cover them where they overlap.
        for (Graphic* g : graphics) m->DrawGraphic(*g);
    }
    // Cleared every frame, so the button's rectangle does not linger once the advert is gone.
    m_closeButton = {};
    // Banner and advert do not depend on a UISystem. The advert comes second so its panel covers
    // the banner too.
    if (m_banner && m_banner->shown) m->DrawBanner(*m_banner, io.DisplaySize.x, io.DisplaySize.y);
    if (m_advert) m_closeButton = m->DrawAdvert(*m_advert, io.DisplaySize.x, io.DisplaySize.y);

    ImGui::Render();
    // Draws into whichever framebuffer is bound at this moment, so the caller has to bind the
    // target before Draw.
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

} // namespace engine
