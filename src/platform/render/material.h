#pragma once
// Materials: a shader name plus named colour, float and texture properties ("_Color", "_MainTex",
// "_EmissionColor", ...) and shader keywords. Renderers share materials loaded by name from
// assets/materials/<name>.json until code asks a renderer for its own copy (Renderer::material()).
//
//   {"shader": "Standard", "keywords": ["_EMISSION"],
//    "properties": {"_Color": [1, 1, 1, 1], "_EmissionStrength": 0,
//                   "_MainTex": {"texture": "water", "offset": [0, 0], "scale": [1, 1]}}}
// A property's kind follows its value: 3 or 4 numbers a colour, a number a float, an object or a
// string a texture. The properties a material lists are the ones its shader has (HasProperty).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/color.h"
#include "platform/render/render_texture.h"
#include "platform/scene/handle.h"

namespace engine {

enum class MaterialPropertyType { Color, Float, Texture };

struct MaterialTexture {
    std::string asset{};                 // a picture in the assets, by name ("" = none)
    Ref<RenderTexture> renderTexture{};  // or an off-screen picture
    glm::vec2 offset{0.0f};
    glm::vec2 scale{1.0f};
    bool operator==(const MaterialTexture&) const = default;
};

struct MaterialProperty {
    std::string name{};
    MaterialPropertyType type = MaterialPropertyType::Float;
    Color color{0.0f};
    float value = 0.0f;
    MaterialTexture texture{};
};

// Shared storage of named values (materials and per-renderer property blocks).
class MaterialValues {
public:
    bool Has(std::string_view name) const { return Find(name) != nullptr; }
    bool Has(std::string_view name, MaterialPropertyType type) const;
    const MaterialProperty* Find(std::string_view name) const;
    MaterialProperty& Set(std::string_view name, MaterialPropertyType type);   // adds or retypes
    bool Remove(std::string_view name);
    const std::vector<MaterialProperty>& all() const { return m_properties; }
    bool empty() const { return m_properties.empty(); }
    void Clear() { m_properties.clear(); }

private:
    std::vector<MaterialProperty> m_properties;
};

class Material {
public:
    explicit Material(std::string name = "Material", std::string shader = "Standard");
    Material(const Material& other);              // a copy is never an instance of anything
    Material& operator=(const Material& other);

    const std::string& name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& shader() const { return m_shader; }
    void SetShader(std::string shader);

    // The material has the property (its shader declares it, or code set it).
    bool HasProperty(std::string_view name) const { return m_values.Has(name); }

    // Reads of a missing property give black (0, 0, 0, 0), 0, or no texture.
    Color GetColor(std::string_view name) const;
    void SetColor(std::string_view name, const Color& color);
    float GetFloat(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    const MaterialTexture* GetTexture(std::string_view name) const;
    void SetTexture(std::string_view name, RenderTexture* texture);   // nullptr clears the picture
    void SetTexture(std::string_view name, std::string asset);
    glm::vec2 GetTextureOffset(std::string_view name) const;
    void SetTextureOffset(std::string_view name, glm::vec2 offset);
    glm::vec2 GetTextureScale(std::string_view name) const;
    void SetTextureScale(std::string_view name, glm::vec2 scale);

    // "_Color" and "_MainTex".
    Color color() const { return GetColor("_Color"); }
    void SetColor(const Color& c) { SetColor("_Color", c); }
    glm::vec2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
    void SetMainTextureOffset(glm::vec2 offset) { SetTextureOffset("_MainTex", offset); }
    glm::vec2 mainTextureScale() const { return GetTextureScale("_MainTex"); }
    void SetMainTextureScale(glm::vec2 scale) { SetTextureScale("_MainTex", scale); }

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;
    const std::vector<std::string>& keywords() const { return m_keywords; }

    const std::vector<MaterialProperty>& properties() const { return m_values.all(); }
    // Bumped on every change (a device backend re-uploads what changed).
    uint64_t version() const { return m_version; }

    // The renderer whose own copy this is (nullptr for shared materials).
    // A handle, not an address: a later component at the same address is not the owner.
    Handle instanceOwner() const { return m_instanceOwner; }

private:
    friend class Renderer;
    MaterialProperty& Texture(std::string_view name);
    std::string m_name;
    std::string m_shader;
    MaterialValues m_values;
    std::vector<std::string> m_keywords;
    uint64_t m_version = 0;
    Handle m_instanceOwner{};
};
using MaterialPtr = std::shared_ptr<Material>;

// Per-renderer overrides drawn over the renderer's materials without touching them.
class MaterialPropertyBlock {
public:
    void SetColor(std::string_view name, const Color& color) { m_values.Set(name, MaterialPropertyType::Color).color = color; }
    void SetFloat(std::string_view name, float value) { m_values.Set(name, MaterialPropertyType::Float).value = value; }
    void SetTexture(std::string_view name, RenderTexture* texture) {
        m_values.Set(name, MaterialPropertyType::Texture).texture.renderTexture = Ref<RenderTexture>(texture);
    }
    bool HasColor(std::string_view name) const { return m_values.Has(name, MaterialPropertyType::Color); }
    bool HasFloat(std::string_view name) const { return m_values.Has(name, MaterialPropertyType::Float); }
    Color GetColor(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    bool isEmpty() const { return m_values.empty(); }
    void Clear() { m_values.Clear(); }
    const std::vector<MaterialProperty>& properties() const { return m_values.all(); }

private:
    MaterialValues m_values;
};

// Shared materials by name, loaded from assets/materials on first use.
class MaterialLibrary {
public:
    // The shared material `name`. A missing or broken file logs a line and gives a plain white
    // "Standard" material of that name (cached like a loaded one).
    MaterialPtr Load(std::string_view name);
    void Add(MaterialPtr material);   // a material made in code, shared by name
    void Clear() { m_materials.clear(); }

private:
    std::vector<MaterialPtr> m_materials;
};

namespace Materials {
// From the current world's render resources.
MaterialPtr Load(std::string_view name);
} // namespace Materials

// Asset names come from scene files: plain relative names only (no "..", no absolute paths).
bool IsSafeRenderAssetName(std::string_view name);

} // namespace engine
