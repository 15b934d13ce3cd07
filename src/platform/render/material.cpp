/*
 * Turns material JSON into named property sets that renderers share, and implements the edits to
 * those sets. A load goes from Materials::Load to the world's MaterialLibrary, which searches its
 * cache first, then reads the file and hands the parsed document to ReadMaterial, which fills the
 * material through its public setters. Values sit in MaterialValues, a flat list searched by name
 * that MaterialPropertyBlock uses too. Changes to shader, values and keywords raise a version
 * counter, so new code that writes m_values directly must raise it as well. A failed load gives a
 * cached white fallback, not null.
 */
#include "platform/render/material.h"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/io/files.h"
#include "platform/io/json_io.h"
#include "platform/log/log.h"
#include "platform/render/render_system.h"
#include "platform/scene/assets.h"

namespace engine {

bool IsSafeRenderAssetName(std::string_view name) { return Assets::NameProblem(name) == nullptr; }

// --- MaterialValues ---

bool MaterialValues::Has(std::string_view name, MaterialPropertyType type) const {
    // A property of the right name but another type counts as absent: "_Color" stored as a float
    // gives false when asked for as a Color.
    const MaterialProperty* p = Find(name);
    return p && p->type == type;
}
// The pointer leads into the vector, so a later Set that adds a property, a Remove or a Clear can
// leave it dangling.
const MaterialProperty* MaterialValues::Find(std::string_view name) const {
    for (const MaterialProperty& p : m_properties)
        if (p.name == name) return &p;
    return nullptr;
}
MaterialProperty& MaterialValues::Set(std::string_view name, MaterialPropertyType type) {
    for (MaterialProperty& p : m_properties) {
        if (p.name != name) continue;
        // Retyping starts from a fresh property, so nothing of the former kind survives: a texture
        // turned into a float loses its asset, offset and scale.
        if (p.type != type) p = MaterialProperty{.name = p.name, .type = type};
        return p;
    }
    // Reached only when no entry has this name, which keeps names unique. The returned reference
    // holds until the list next grows or shrinks.
    m_properties.push_back(MaterialProperty{.name = std::string(name), .type = type});
    return m_properties.back();
}
bool MaterialValues::Remove(std::string_view name) {
    return std::erase_if(m_properties, [&](const MaterialProperty& p) { return p.name == name; }) > 0;
}

// --- Material ---

Material::Material(std::string name, std::string shader) : m_name(std::move(name)), m_shader(std::move(shader)) {}

// The version restarts at 0 and m_instanceOwner keeps its empty default, so versions are
// comparable only within one material object.
Material::Material(const Material& other)
    : m_name(other.m_name), m_shader(other.m_shader), m_values(other.m_values), m_keywords(other.m_keywords), m_version(0) {}

Material& Material::operator=(const Material& other) {
    if (this == &other) return *this;
    m_name = other.m_name;
    m_shader = other.m_shader;
    m_values = other.m_values;
    m_keywords = other.m_keywords;
    // Counts on from this object's own version. Taking over the other's number could hide the
    // change, for example when both stand at 5.
    ++m_version;
    return *this;
}

void Material::SetShader(std::string shader) {
    m_shader = std::move(shader);
    ++m_version;
}

// A property of another type reads like a missing one, so callers needing to tell the two apart
// must look at the property itself.
Color Material::GetColor(std::string_view name) const {
    const MaterialProperty* p = m_values.Find(name);
    return p && p->type == MaterialPropertyType::Color ? p->color : Color(0.0f);
}
void Material::SetColor(std::string_view name, const Color& color) {
    m_values.Set(name, MaterialPropertyType::Color).color = color;
    ++m_version;
}
float Material::GetFloat(std::string_view name) const {
    const MaterialProperty* p = m_values.Find(name);
    return p && p->type == MaterialPropertyType::Float ? p->value : 0.0f;
}
void Material::SetFloat(std::string_view name, float value) {
    m_values.Set(name, MaterialPropertyType::Float).value = value;
    ++m_version;
}
const MaterialTexture* Material::GetTexture(std::string_view name) const {
    const MaterialProperty* p = m_values.Find(name);
    return p && p->type == MaterialPropertyType::Texture ? &p->texture : nullptr;
}
// Write access for the texture setters. It raises the version before the caller writes, and it
// adds the property, or retypes one of another kind, even if just an offset or scale is being set.
MaterialProperty& Material::Texture(std::string_view name) {
    ++m_version;
    return m_values.Set(name, MaterialPropertyType::Texture);
}
void Material::SetTexture(std::string_view name, RenderTexture* texture) {
    MaterialTexture& t = Texture(name).texture;
    t.renderTexture = Ref<RenderTexture>(texture);
    // A null pointer drops the render texture but leaves the asset name, offset and scale as they
    // were.
    if (texture) t.asset.clear();
}
void Material::SetTexture(std::string_view name, std::string asset) {
    MaterialTexture& t = Texture(name).texture;
    t.asset = std::move(asset);
    // Asset and render texture exclude each other here: naming an asset releases the off-screen
    // picture.
    t.renderTexture.reset();
}
glm::vec2 Material::GetTextureOffset(std::string_view name) const {
    const MaterialTexture* t = GetTexture(name);
    return t ? t->offset : glm::vec2(0.0f);
}
void Material::SetTextureOffset(std::string_view name, glm::vec2 offset) { Texture(name).texture.offset = offset; }
glm::vec2 Material::GetTextureScale(std::string_view name) const {
    const MaterialTexture* t = GetTexture(name);
    // A missing texture reports scale 1, which leaves coordinates unchanged; 0 would collapse them
    // to a point.
    return t ? t->scale : glm::vec2(1.0f);
}
void Material::SetTextureScale(std::string_view name, glm::vec2 scale) { Texture(name).texture.scale = scale; }

void Material::EnableKeyword(std::string_view keyword) {
    // Keeps the keyword list free of duplicates and the version unchanged when there is nothing to
    // do.
    if (IsKeywordEnabled(keyword)) return;
    m_keywords.emplace_back(keyword);
    ++m_version;
}
void Material::DisableKeyword(std::string_view keyword) {
    if (std::erase(m_keywords, std::string(keyword)) > 0) ++m_version;
}
bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return std::find(m_keywords.begin(), m_keywords.end(), keyword) != m_keywords.end();
}

Color MaterialPropertyBlock::GetColor(std::string_view name) const {
    const MaterialProperty* p = m_values.Find(name);
    return p && p->type == MaterialPropertyType::Color ? p->color : Color(0.0f);
}
float MaterialPropertyBlock::GetFloat(std::string_view name) const {
    const MaterialProperty* p = m_values.Find(name);
    return p && p->type == MaterialPropertyType::Float ? p->value : 0.0f;
}

// --- Loading ---

namespace {
// Accepts minCount to 4 numbers and writes `out` only on full success, so a caller's defaults
// survive a bad array. Absent components come from (0, 0, 0, 1): [1, 0.5, 0] becomes (1, 0.5, 0,
// 1), an opaque colour.
bool ReadVec(const nlohmann::ordered_json& j, int minCount, glm::vec4& out) {
    if (!j.is_array() || static_cast<int>(j.size()) < minCount || j.size() > 4) return false;
    glm::vec4 v{0.0f, 0.0f, 0.0f, 1.0f};
    for (size_t i = 0; i < j.size(); ++i)
        if (!AsFloat(j[i], v[static_cast<int>(i)])) return false;
    out = v;
    return true;
}

// Applies what the document holds on top of the material's present state. A missing shader keeps
// the constructor's "Standard", and entries of the wrong kind are passed over without failing the
// load.
void ReadMaterial(Material& m, const nlohmann::ordered_json& doc, const std::string& label) {
    std::string shader;
    if (ReadString(doc, "shader", shader)) m.SetShader(shader);
    if (const auto* keywords = FindMember(doc, "keywords"); keywords && keywords->is_array())
        for (const auto& k : *keywords)
            if (std::string s; AsString(k, s)) m.EnableKeyword(s);
    const auto* props = FindMember(doc, "properties");
    if (!props || !props->is_object()) return;
    for (auto it = props->begin(); it != props->end(); ++it) {
        const std::string& name = it.key();
        const auto& v = it.value();
        glm::vec4 c;
        float f = 0.0f;
        // The value's JSON form picks the property type, tried in turn: number, array of 3 or 4
        // numbers, string, object. An array of two numbers fits none of them and ends in the
        // warning.
        if (AsFloat(v, f)) {
            m.SetFloat(name, f);
        } else if (ReadVec(v, 3, c)) {
            m.SetColor(name, c);
        } else if (std::string asset; AsString(v, asset)) {
            m.SetTexture(name, asset);
        } else if (v.is_object()) {
            std::string texture;
            ReadString(v, "texture", texture);
            // Set even when "texture" is absent or empty, so the property exists and HasProperty
            // reports it.
            m.SetTexture(name, texture);
            glm::vec4 off{0.0f}, scale{1.0f};
            // Two numbers are enough here; [0.5, 0.25] is read as (0.5, 0.25, 0, 1) and the last
            // two are ignored.
            if (const auto* o = FindMember(v, "offset"); o && ReadVec(*o, 2, off)) m.SetTextureOffset(name, {off.x, off.y});
            if (const auto* s = FindMember(v, "scale"); s && ReadVec(*s, 2, scale)) m.SetTextureScale(name, {scale.x, scale.y});
        } else {
            Log::Warning(fmt::format("{}: property '{}' is neither a colour, a number nor a texture; skipped", label, name));
        }
    }
}

MaterialPtr PlainMaterial(std::string_view name) {
    auto m = std::make_shared<Material>(std::string(name));
    m->SetColor("_Color", Colors::white);
    return m;
}
} // namespace

MaterialPtr MaterialLibrary::Load(std::string_view name) {
    // Compares current names, so renaming a cached material with SetName also changes the name it
    // is found under.
    for (const MaterialPtr& m : m_materials)
        if (m->name() == name) return m;
    MaterialPtr material;
    const std::string label = "materials/" + std::string(name) + ".json";
    if (!IsSafeRenderAssetName(name)) {
        Log::Warning(fmt::format("Material name '{}' is not a plain asset name; using a plain white material", name));
        material = PlainMaterial(name);
    } else {
        std::string text;
        nlohmann::ordered_json doc;
        std::string error;
        // Reads at most 1 MiB; any status other than Ok, not just a missing file, takes the
        // fallback.
        const ReadFileStatus status = ReadWholeFile(Assets::PathOf(label), text, 1024 * 1024);
        if (status != ReadFileStatus::Ok) {
            Log::Warning(fmt::format("Material '{}' not found ({}); using a plain white material", name, label));
            material = PlainMaterial(name);
        } else if (!ParseJson(text, doc, &error) || !doc.is_object()) {
            Log::Warning(fmt::format("Material '{}' ({}): {}; using a plain white material", name, label, error.empty() ? "not an object" : error));
            material = PlainMaterial(name);
        } else {
            material = std::make_shared<Material>(std::string(name));
            ReadMaterial(*material, doc, label);
        }
    }
    // Fallbacks are cached too, so a bad name is logged and tried once, until Clear or a
    // replacement through Add.
    m_materials.push_back(material);
    return material;
}

void MaterialLibrary::Add(MaterialPtr material) {
    if (!material) return;
    // Replaces an entry of the same name; holders of the old pointer keep the old material. The
    // parameter holds its own reference, so adding a material that is already listed is fine.
    std::erase_if(m_materials, [&](const MaterialPtr& m) { return m->name() == material->name(); });
    m_materials.push_back(std::move(material));
}

MaterialPtr Materials::Load(std::string_view name) { return RenderSystem::Resources().materials.Load(name); }

} // namespace engine
