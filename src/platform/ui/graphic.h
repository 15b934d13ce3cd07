#pragma once
// Graphics: what an interface draws (texts, images, raw pictures) and what pointer hits land on.
// A graphic is drawn in its RectTransform's rectangle with its colour times the alpha of the canvas
// groups above it. Each graphic can build a vertex list (a quad over its rectangle, in its own units
// relative to the pivot); components on the same object that implement MeshModifier rewrite that
// list (gradients and similar effects) before the renderer draws it. Texts draw their glyphs from
// runs() instead and build no vertices of their own.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/color.h"
#include "platform/render/render_texture.h"
#include "platform/scene/component.h"
#include "platform/scene/enum_names.h"
#include "platform/scene/handle.h"
#include "platform/ui/rect.h"
#include "platform/ui/rich_text.h"

namespace engine {

class Canvas;
class RectTransform;

struct UIVertex {
    glm::vec3 position{0.0f};
    Color color{1.0f};
    glm::vec2 uv{0.0f};
};

// The vertex list a graphic is built from: vertices plus triangles as index triples.
class VertexHelper {
public:
    void Clear() { m_vertices.clear(); m_indices.clear(); }
    int currentVertCount() const { return static_cast<int>(m_vertices.size()); }
    int currentIndexCount() const { return static_cast<int>(m_indices.size()); }
    void AddVert(const UIVertex& v) { m_vertices.push_back(v); }
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
    void AddUIVertexQuad(const UIVertex (&quad)[4]);   // two triangles 0-1-2, 2-3-0
    const UIVertex& GetVertex(int i) const { return m_vertices[static_cast<size_t>(i)]; }
    void SetVertex(int i, const UIVertex& v) { m_vertices[static_cast<size_t>(i)] = v; }
    // One vertex per triangle corner (3 per triangle), and back.
    void GetUIVertexStream(std::vector<UIVertex>& out) const;
    void AddUIVertexTriangleStream(const std::vector<UIVertex>& stream);
    const std::vector<UIVertex>& vertices() const { return m_vertices; }
    const std::vector<uint32_t>& indices() const { return m_indices; }

private:
    std::vector<UIVertex> m_vertices;
    std::vector<uint32_t> m_indices;
};

class MeshModifier {
public:
    virtual ~MeshModifier() = default;
    virtual void ModifyMesh(VertexHelper& vh) = 0;
};

class Graphic : public Behaviour {
public:
    Color color = Colors::white;
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    Canvas* canvas() const;   // the root canvas above, or nullptr
    Rect screenRect() const;
    // color.a times the alpha of the canvas groups above.
    float effectiveAlpha() const;
    // The vertex list the renderer draws: PopulateMesh, then every enabled MeshModifier on the object.
    void BuildMesh(VertexHelper& vh) const;
    // A pointer at this screen position hits the graphic (active, a raycast target, not let through
    // by a canvas group, inside the rectangle).
    bool Raycast(glm::vec2 pixel) const;

protected:
    virtual void PopulateMesh(VertexHelper& vh) const;
};

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image : public Graphic {
public:
    std::string sprite;                    // by name ("" = a plain coloured rectangle)
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;                    // Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top
    bool fillClockwise = true;
    bool preserveAspect = false;

    float fillAmount() const { return m_fillAmount < 0.0f ? 0.0f : (m_fillAmount > 1.0f ? 1.0f : m_fillAmount); } // a file may hold any number
    void SetFillAmount(float amount);      // limited to 0..1

protected:
    void PopulateMesh(VertexHelper& vh) const override;

private:
    friend void RegisterUiTypes();
    float m_fillAmount = 1.0f;
};

class RawImage : public Graphic {
public:
    Ref<RenderTexture> texture;            // an off-screen picture
    std::string textureAsset;              // or a picture from the assets, by name
    Rect uvRect{0.0f, 0.0f, 1.0f, 1.0f};
};

// A game panel's look for the Image on the same object (plain or with a sprite): rounded corners, a
// border, a vertical shade (lighter at the top, darker at the bottom), a thin highlight along the
// top edge and a drop shadow. Sizes are in the object's own units, so they scale with the canvas.
// A pressed widget on the object turns the shade over (it looks pushed in). The border keeps its
// alpha whatever the image's own (a see-through image with a border frames what is under it). Radial
// fills keep their plain look. Without this component an image is a plain rectangle.
class RoundedFrame : public Behaviour {
public:
    float cornerRadius = 16.0f;                   // limited to half the shorter side
    float borderWidth = 3.0f;                     // 0 = no border
    Color borderColor{0.0f, 0.0f, 0.0f, 0.55f};
    float shade = 0.22f;                          // 0 = flat; the top is lighter and the bottom darker by it
    float highlight = 0.18f;                      // alpha of the white line inside the top edge; 0 = none
    glm::vec2 shadowOffset{0.0f, -6.0f};          // +y up; zero = no shadow
    Color shadowColor{0.0f, 0.0f, 0.0f, 0.35f};
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

class Text : public Graphic {
public:
    std::string text;
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;
    float lineSpacing = 1.0f;
    std::string font;                      // "" = the default font; "display" = the headline font
    // An outline around every glyph (outlineWidth in own units; 0 = none) and a drop shadow under it
    // (offset in own units, +y up; zero = none). Both take the text's alpha.
    Color outlineColor{0.0f, 0.0f, 0.0f, 0.85f};
    float outlineWidth = 0.0f;
    Color shadowColor{0.0f, 0.0f, 0.0f, 0.45f};
    glm::vec2 shadowOffset{0.0f};

    // The text as styled runs (colour tags parsed when richText), colours with the graphic's alpha.
    std::vector<TextRun> runs() const;
    // The text without markup.
    std::string plainText() const;

protected:
    void PopulateMesh(VertexHelper&) const override {}
};

} // namespace engine

STOMP_ENUM_NAMES(engine::ImageType, "Simple", "Sliced", "Tiled", "Filled");
STOMP_ENUM_NAMES(engine::FillMethod, "Horizontal", "Vertical", "Radial90", "Radial180", "Radial360");
STOMP_ENUM_NAMES(engine::TextAnchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
                 "LowerLeft", "LowerCenter", "LowerRight");
STOMP_ENUM_NAMES(engine::FontStyle, "Normal", "Bold", "Italic", "BoldAndItalic");
