/*
 * Builds the vertex lists of interface graphics, tests pointer hits against them and splits texts
 * into styled runs. BuildMesh drives the mesh path: PopulateMesh adds a quad in local units around
 * the pivot, then mesh modifiers rewrite it in place. Rectangles and group alpha are computed from
 * the scene at each call, so they follow changes at once. Hits are tested on the whole screen
 * rectangle, not on the vertices.
 */
#include "platform/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace engine {

void VertexHelper::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
    const uint32_t n = static_cast<uint32_t>(m_vertices.size());
    // A triangle naming a vertex not yet added is dropped, so vertices must go in before their
    // triangles.
    if (a >= n || b >= n || c >= n) return;
    m_indices.insert(m_indices.end(), {a, b, c});
}

void VertexHelper::AddUIVertexQuad(const UIVertex (&quad)[4]) {
    const uint32_t first = static_cast<uint32_t>(m_vertices.size());
    for (const UIVertex& v : quad) m_vertices.push_back(v);
    AddTriangle(first, first + 1, first + 2);
    AddTriangle(first + 2, first + 3, first);
}

void VertexHelper::GetUIVertexStream(std::vector<UIVertex>& out) const {
    // Replaces what was in out, whereas the reverse call below appends; a modifier that writes a
    // stream back has to Clear the helper in between.
    out.clear();
    out.reserve(m_indices.size());
    for (uint32_t i : m_indices) out.push_back(m_vertices[i]);
}

void VertexHelper::AddUIVertexTriangleStream(const std::vector<UIVertex>& stream) {
    // One or two leftover vertices are ignored: a stream of 7 gives 2 triangles.
    for (size_t i = 0; i + 2 < stream.size(); i += 3) {
        const uint32_t first = static_cast<uint32_t>(m_vertices.size());
        for (size_t k = 0; k < 3; ++k) m_vertices.push_back(stream[i + k]);
        m_indices.insert(m_indices.end(), {first, first + 1, first + 2});
    }
}

RectTransform* Graphic::rectTransform() const { return gameObject()->GetComponent<RectTransform>(); }
Canvas* Graphic::canvas() const { return FindRootCanvas(gameObject()); }

Rect Graphic::screenRect() const {
    const std::optional<UiLayout> l = ComputeUiLayout(gameObject());
    // An object without a layout gets an empty rectangle.
    return l ? l->screenRect() : Rect{};
}

float Graphic::effectiveAlpha() const { return color.a * EvaluateCanvasGroups(gameObject()).alpha; }

bool Graphic::Raycast(glm::vec2 pixel) const {
    if (!raycastTarget || !isActiveAndEnabled()) return false;
    // This is the root canvas, so disabling it stops hits on everything below it.
    const Canvas* c = canvas();
    if (!c || !c->isActiveAndEnabled()) return false;
    if (!EvaluateCanvasGroups(gameObject()).blocksRaycasts) return false;
    return screenRect().Contains(pixel);
}

namespace {
// The graphic's rectangle in its own units, relative to its pivot.
Rect LocalRect(const GameObject* o) {
    const std::optional<UiLayout> l = ComputeUiLayout(o);
    if (!l) return {};
    // A 100x40 rectangle with its pivot at (0.5, 0.5) starts at (-50, -20), which puts the pivot
    // at the origin.
    return Rect{-l->pivot.x * l->size.x, -l->pivot.y * l->size.y, l->size.x, l->size.y};
}

void Quad(VertexHelper& vh, const Rect& r, const Rect& uv, const Color& c) {
    const UIVertex quad[4] = {
        {{r.xMin(), r.yMin(), 0.0f}, c, {uv.xMin(), uv.yMin()}},
        {{r.xMin(), r.yMax(), 0.0f}, c, {uv.xMin(), uv.yMax()}},
        {{r.xMax(), r.yMax(), 0.0f}, c, {uv.xMax(), uv.yMax()}},
        {{r.xMax(), r.yMin(), 0.0f}, c, {uv.xMax(), uv.yMin()}},
    };
    vh.AddUIVertexQuad(quad);
}
} // namespace

void Graphic::PopulateMesh(VertexHelper& vh) const { Quad(vh, LocalRect(gameObject()), Rect{0, 0, 1, 1}, color); }

void Graphic::BuildMesh(VertexHelper& vh) const {
    vh.Clear();
    PopulateMesh(vh);
    std::vector<Component*> components;
    // The pointers are copied first so that the loop does not walk the object's own list while
    // modifiers run. They run in component order, each on the previous one's result.
    for (const auto& c : gameObject()->components()) components.push_back(c.get());
    for (Component* c : components)
        if (auto* modifier = dynamic_cast<MeshModifier*>(c); modifier && c->isActiveAndEnabled()) modifier->ModifyMesh(vh);
}

// A NaN or infinite amount keeps the current value.
void Image::SetFillAmount(float amount) { m_fillAmount = std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : m_fillAmount; }

void Image::PopulateMesh(VertexHelper& vh) const {
    Rect r = LocalRect(gameObject());
    Rect uv{0, 0, 1, 1};
    // Linear fills cut the quad; radial fills are left to the renderer (it has fillAmount and the method).
    if (type == ImageType::Filled && (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical)) {
        const int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
        const float f = fillAmount();
        float& pos = axis == 0 ? r.x : r.y;
        float& len = axis == 0 ? r.width : r.height;
        float& uvPos = axis == 0 ? uv.x : uv.y;
        float& uvLen = axis == 0 ? uv.width : uv.height;
        // Filling from the far end moves the start: at width 100 and f = 0.25 the quad begins 75
        // further on and its uv at 0.75.
        if (fillOrigin == 1) {
            pos += len * (1.0f - f);
            uvPos += 1.0f - f;
        }
        len *= f;
        // The uv is cut by the same share as the quad, so the picture is cropped and not squeezed.
        uvLen = f;
        // Leaves the list empty, so there is nothing to draw.
        if (f <= 0.0f) return;
    }
    Quad(vh, r, uv, color);
}

std::vector<TextRun> Text::runs() const {
    // effectiveAlpha already includes color.a, so the renderer must not apply the group alpha to
    // texts again.
    const Color base = WithAlpha(color, effectiveAlpha());
    const bool bold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic;
    const bool italic = fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldAndItalic;
    // A run size of 0 makes the renderer use fontSize.
    if (!richText) return text.empty() ? std::vector<TextRun>{} : std::vector<TextRun>{TextRun{text, base, bold, italic, 0}};
    std::vector<TextRun> out = ParseRichText(text, base);
    for (TextRun& r : out) {
        // The component's style is added to that of the tags; a tag cannot take it away.
        r.bold = r.bold || bold;
        r.italic = r.italic || italic;
    }
    return out;
}

std::string Text::plainText() const { return richText ? StripRichText(text) : text; }

} // namespace engine
