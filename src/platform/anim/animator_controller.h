#pragma once
// Animation-controller assets: parameters, layers, states, transitions, clip events and state hooks.
// An asset is read once from <folder>/<name>.json (folder: the assets folder's animators/ unless set)
// and shared, read-only, by every Animator that names it. A file that cannot be used is logged and
// replaced by the empty controller (no parameters, no layers), so a bad asset never stops the game.
//
// File form (every key but the names is optional and has the default shown):
//   { "format_version": 1,
//     "parameters": [ {"name": "Forward", "type": "float", "default": 0} ],   // float | int | bool | trigger
//     "layers": [ { "name": "Base Layer", "weight": 1, "defaultState": "<first state>",
//         "states": [ { "name": "Idle", "path": "Base Layer.Idle", "length": 1, "loop": false, "speed": 1,
//                       "speedParameter": "",            // float parameter multiplying the speed
//                       "hooks": ["SomeStateHook"],      // types registered with RegisterStateHook
//                       "events": [ {"functionName": "Op", "time": 0.25,   // seconds, or "normalizedTime"
//                                    "intParameter": 0, "floatParameter": 0, "stringParameter": ""} ],
//                       "curves": [ {"path": "Child/Grandchild",  // "" = the animator's own object
//                                    "property": "alpha",         // color | alpha | scale | anchoredPosition | active
//                                    "keys": [ {"time": 0, "value": 1},   // seconds, or "normalizedTime"
//                                              {"time": 0.25, "value": 0.2, "ease": "easeInOut"} ] } ] } ],
//         "transitions": [ { "from": "Idle",              // a state, or "Any State"
//                            "to": "Walk", "hasExitTime": false, "exitTime": 0.75, "duration": 0.25,
//                            "offset": 0, "canTransitionToSelf": true,   // any-state transitions only
//                            "conditions": [ {"parameter": "Forward", "mode": "Greater", "threshold": 0.1} ] } ]
//     } ] }
// Condition modes: If / IfNot (bool, trigger), Greater / Less (float, int), Equals / NotEqual (int).
//
// Property curves: a state's curves set properties of its object or of objects below it while the
// state plays, sampled at the state's normalised time (a looping state's time within its loop; a
// state that does not loop holds its last key). Values: color [r, g, b] or [r, g, b, a] (the object's
// graphic), alpha (the object's canvas group when it has one, else its graphic's colour), scale [x, y]
// (local scale, z kept), anchoredPosition [x, y], active (true / false, or 0 / 1: the object's active
// flag). Between two keys the value moves by the later key's ease: linear (the default), easeIn,
// easeOut, easeInOut, or step (holds the earlier value until the key). Before the first key the
// first value holds.
// Unknown keys, unknown names and out-of-range numbers make the file bad: authored content is
// checked strictly so a typo shows up as a log line instead of a silently ignored setting.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

// Stable 32-bit hash of a state name or path (FNV-1a); what state infos carry.
int AnimatorStringToHash(std::string_view text);

struct AnimatorParameterDef {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

struct AnimatorConditionDef {
    int parameter = -1; // index into AnimatorController::parameters
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.0f;
};

inline constexpr int kAnyState = -1;

struct AnimatorTransitionDef {
    int from = kAnyState; // state index in the layer, or kAnyState
    int to = 0;
    std::vector<AnimatorConditionDef> conditions;
    bool hasExitTime = false;
    float exitTime = 0.75f;  // normalised time of the source state
    float duration = 0.25f;  // blend, seconds
    float offset = 0.0f;     // normalised start time of the target
    bool canTransitionToSelf = true;
};

struct AnimationEventDef {
    std::string functionName;
    float normalizedTime = 0.0f; // 0..1 of the state's clip
    int intParameter = 0;
    float floatParameter = 0.0f;
    std::string stringParameter;
};

enum class AnimatedProperty { Color, Alpha, Scale, AnchoredPosition, Active };
enum class AnimationEase { Linear, EaseIn, EaseOut, EaseInOut, Step };

// 0..1 of a segment, eased.
float ApplyEase(AnimationEase ease, float u);

struct AnimationKeyDef {
    float normalizedTime = 0.0f;
    glm::vec4 value{0.0f};
    AnimationEase ease = AnimationEase::Linear; // of the segment that ends at this key
};

// One animated property of one object: the controller's bindings are shared by its states, so a
// property animated by two states is one binding.
struct AnimatedBindingDef {
    std::string path; // below the animator's object; "" = the object itself
    AnimatedProperty property = AnimatedProperty::Alpha;
};

struct AnimationCurveDef {
    int binding = 0;                    // index into AnimatorController::bindings
    std::vector<AnimationKeyDef> keys;  // sorted by normalizedTime, at least one
    glm::vec4 Sample(float normalizedTime) const;
};

struct AnimatorStateDef {
    std::string name;
    std::string fullPath; // "Layer.Name" unless the file gives a path
    int nameHash = 0;
    int fullPathHash = 0;
    float length = 1.0f;  // seconds of the clip at speed 1
    bool loop = false;
    float speed = 1.0f;
    int speedParameter = -1; // float parameter index, or -1
    std::vector<AnimationEventDef> events; // sorted by normalizedTime
    std::vector<std::string> hooks;
    std::vector<AnimationCurveDef> curves;
    std::vector<int> transitions; // indices into the layer's transitions, in file order
};

struct AnimatorLayerDef {
    std::string name;
    float weight = 1.0f;
    int defaultState = -1;
    std::vector<AnimatorStateDef> states;
    std::vector<AnimatorTransitionDef> transitions;
    std::vector<int> anyStateTransitions; // indices into transitions, in file order

    // By full path first, then by short name (the first state of that name); -1 when absent.
    int FindState(std::string_view nameOrPath) const;
};

struct AnimatorController {
    std::string name;
    std::vector<AnimatorParameterDef> parameters;
    std::vector<AnimatorLayerDef> layers;
    std::vector<AnimatedBindingDef> bindings;

    int FindParameter(std::string_view name) const;
};

// The largest controller file read.
inline constexpr size_t kMaxControllerBytes = 2 * 1024 * 1024;

// Parses controller text. On failure returns false, leaves `out` untouched and sets `error`.
bool ParseAnimatorController(std::string_view name, std::string_view jsonText, AnimatorController& out,
                             std::string* error = nullptr);

namespace AnimatorControllers {
// Cached by name, per world. An empty name gives the empty controller without a log line; a missing or bad
// file logs once and gives the empty controller (the failure is cached too). Names are plain file
// names: anything with a path separator, "..", or a leading dot is refused (logged), never opened.
std::shared_ptr<const AnimatorController> Load(std::string_view name);
// Puts a controller under `name` from text (generated content, tests); it wins over files until
// ClearCache. False (and a log line) on a bad text.
bool AddFromText(std::string name, std::string_view jsonText);
std::shared_ptr<const AnimatorController> Empty();
// The folder Load reads from: Assets::Dir() + "/animators" unless set; "" goes back to that.
// Configuration, like the assets folder. Files are cached by path, so a changed folder reads its own
// files. SetFolder clears the current world's cache.
void SetFolder(std::string folder);
std::string Folder();
void ClearCache();
} // namespace AnimatorControllers

} // namespace engine
