/*
 * Turns controller JSON into an AnimatorController and keeps the results for the current world.
 * Load goes from a name to the cache, then to a file, then to ParseAnimatorController, which runs
 * a ControllerReader over the document. The reader works in a fixed order, parameters, then a
 * layer's states, then its transitions, because names in later parts become indexes into the lists
 * built before them. The first problem ends the reading, the half-built result is dropped, and
 * Load hands out the shared empty controller instead of a null pointer. ApplyEase and Sample
 * evaluate the curves at run time and rely on the key order the reader sets up.
 */
#include "platform/anim/animator_controller.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/io/files.h"
#include "platform/io/json_io.h"
#include "platform/log/log.h"
#include "platform/scene/assets.h"
#include "platform/scene/world.h"

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

// Reads one controller document; the first problem found becomes the error.
class ControllerReader {
public:
    // Empty means no problem so far. Callers of Array also use it to tell a missing list from a
    // wrong one.
    std::string error;

    // Returns false in every case, so a check can report and leave in one statement. A message
    // that is already stored stays, so the error names the first problem and not a consequence of
    // it.
    bool Fail(std::string message) {
        if (error.empty()) error = std::move(message);
        return false;
    }

    // Makes a misspelled optional key an error; otherwise it would go unnoticed and its default
    // would apply. Missing keys are not noticed here, that is left to the readers of the single
    // values.
    bool Keys(const Json& obj, std::initializer_list<std::string_view> allowed, std::string_view where) {
        if (!obj.is_object()) return Fail(fmt::format("{} is not an object", where));
        for (auto it = obj.begin(); it != obj.end(); ++it)
            if (std::find(allowed.begin(), allowed.end(), std::string_view(it.key())) == allowed.end())
                return Fail(fmt::format("unknown key '{}' in {}", it.key(), where));
        return true;
    }
    // An absent key counts as success and leaves out untouched, so whatever the caller put there
    // beforehand is the default. Int, Bool and a String that is not required work the same way.
    bool Float(const Json& obj, std::string_view key, float& out, std::string_view where) {
        const Json* v = FindMember(obj, key);
        if (!v) return true;
        if (!AsFloat(*v, out)) return Fail(fmt::format("'{}' of {} is not a number", key, where));
        return true;
    }
    bool Int(const Json& obj, std::string_view key, int& out, std::string_view where) {
        const Json* v = FindMember(obj, key);
        if (!v) return true;
        int32_t i = 0;
        if (!AsInt32(*v, INT32_MIN, INT32_MAX, i)) return Fail(fmt::format("'{}' of {} is not an integer", key, where));
        out = i;
        return true;
    }
    bool Bool(const Json& obj, std::string_view key, bool& out, std::string_view where) {
        const Json* v = FindMember(obj, key);
        if (!v) return true;
        if (!AsBool(*v, out)) return Fail(fmt::format("'{}' of {} is not true or false", key, where));
        return true;
    }
    // With required set, both a missing key and an empty string are errors. Without it an empty
    // string passes, and the readers of speedParameter, ease and defaultState treat that like a
    // missing key.
    bool String(const Json& obj, std::string_view key, std::string& out, std::string_view where, bool required = false) {
        const Json* v = FindMember(obj, key);
        if (!v) return required ? Fail(fmt::format("{} has no '{}'", where, key)) : true;
        if (!AsString(*v, out)) return Fail(fmt::format("'{}' of {} is not a string", key, where));
        if (required && out.empty()) return Fail(fmt::format("{} has an empty '{}'", where, key));
        return true;
    }
    // Null has two meanings: the key is absent, which is fine, or its value is not a list, which
    // sets error. A caller that gets null must therefore look at error before it goes on.
    const Json* Array(const Json& obj, std::string_view key, std::string_view where) {
        const Json* v = FindMember(obj, key);
        if (v && !v->is_array()) {
            Fail(fmt::format("'{}' of {} is not a list", key, where));
            return nullptr;
        }
        return v;
    }

    // Has to run before the layers, because states and conditions store a parameter as its
    // position in this list.
    bool Parameters(const Json& root, AnimatorController& c) {
        const Json* list = Array(root, "parameters", "the controller");
        if (!error.empty()) return false;
        if (!list) return true;
        for (const Json& p : *list) {
            if (!Keys(p, {"name", "type", "default"}, "a parameter")) return false;
            AnimatorParameterDef def;
            std::string type;
            if (!String(p, "name", def.name, "a parameter", true)) return false;
            const std::string where = fmt::format("parameter '{}'", def.name);
            if (!String(p, "type", type, where, true)) return false;
            // FindParameter returns the first match, so a second parameter of the same name could
            // never be reached by name.
            if (c.FindParameter(def.name) >= 0) return Fail(fmt::format("parameter '{}' is declared twice", def.name));
            const Json* d = FindMember(p, "default");
            if (type == "float") {
                def.type = AnimatorParameterType::Float;
                if (d && !AsFloat(*d, def.defaultFloat)) return Fail(fmt::format("default of {} is not a number", where));
            } else if (type == "int") {
                def.type = AnimatorParameterType::Int;
                // Stays 0 when the file gives no default, so such an int parameter starts at 0.
                int32_t i = 0;
                if (d && !AsInt32(*d, INT32_MIN, INT32_MAX, i)) return Fail(fmt::format("default of {} is not an integer", where));
                def.defaultInt = i;
            } else if (type == "bool" || type == "trigger") {
                // A trigger shares the bool default, so a file can declare one that is already set
                // at the start.
                def.type = type == "bool" ? AnimatorParameterType::Bool : AnimatorParameterType::Trigger;
                if (d && !AsBool(*d, def.defaultBool)) return Fail(fmt::format("default of {} is not true or false", where));
            } else {
                return Fail(fmt::format("{} has unknown type '{}' (float, int, bool or trigger)", where, type));
            }
            c.parameters.push_back(std::move(def));
        }
        return true;
    }

    // Converts the event's time to a fraction of the clip. State must have checked s.length first,
    // because a time in seconds is divided by it.
    bool Event(const Json& e, AnimatorStateDef& s, const std::string& where) {
        if (!Keys(e, {"functionName", "time", "normalizedTime", "intParameter", "floatParameter", "stringParameter"},
                  "an event of " + where))
            return false;
        AnimationEventDef ev;
        if (!String(e, "functionName", ev.functionName, "an event of " + where, true)) return false;
        const std::string evWhere = fmt::format("event '{}' of {}", ev.functionName, where);
        const bool hasTime = FindMember(e, "time") != nullptr;
        const bool hasNormalized = FindMember(e, "normalizedTime") != nullptr;
        // The two flags are equal when both keys are present or when neither is, so one comparison
        // covers both errors.
        if (hasTime == hasNormalized) return Fail(fmt::format("{} needs exactly one of 'time' and 'normalizedTime'", evWhere));
        float t = 0.0f;
        if (!Float(e, hasTime ? "time" : "normalizedTime", t, evWhere)) return false;
        // With a length of 2, a time of 0.5 becomes 0.25; a normalizedTime is taken as it is.
        const float normalized = hasTime ? t / s.length : t;
        // Written as a negated range so that NaN fails too. The small slack lets through a time at
        // the clip's end that rounding pushed just above 1, and the min below brings it back to
        // exactly 1.
        if (!(normalized >= 0.0f && normalized <= 1.0f + 1e-6f))
            return Fail(fmt::format("{} lies outside its clip", evWhere));
        ev.normalizedTime = std::min(normalized, 1.0f);
        if (!Int(e, "intParameter", ev.intParameter, evWhere) || !Float(e, "floatParameter", ev.floatParameter, evWhere) ||
            !String(e, "stringParameter", ev.stringParameter, evWhere))
            return false;
        s.events.push_back(std::move(ev));
        return true;
    }

    // A key's value: one number (alpha, active: also true / false) or a list of the property's size.
    bool KeyValue(const Json& v, AnimatedProperty property, glm::vec4& out, const std::string& where) {
        if (property == AnimatedProperty::Active) {
            // A number passes only if it is exactly 0 or 1, so 0.5 is an error. The result fills
            // all four components.
            bool on = false;
            float number = 0.0f;
            if (AsBool(v, on)) out = glm::vec4(on ? 1.0f : 0.0f);
            else if (AsFloat(v, number) && (number == 0.0f || number == 1.0f)) out = glm::vec4(number);
            else return Fail(fmt::format("{}: an active key is true or false", where));
            return true;
        }
        // Writes x alone; the other components keep what the caller's key held.
        if (property == AnimatedProperty::Alpha) {
            if (!AsFloat(v, out.x)) return Fail(fmt::format("{}: an alpha key is one number", where));
            return true;
        }
        // A colour may leave out its fourth number; scale and anchoredPosition need exactly two.
        const size_t least = property == AnimatedProperty::Color ? 3 : 2, most = property == AnimatedProperty::Color ? 4 : 2;
        if (!v.is_array() || v.size() < least || v.size() > most)
            return Fail(fmt::format("{}: a key needs a list of {} numbers", where, least == most ? std::to_string(least) : "3 or 4"));
        // Fills the components the list does not give. A colour key of [1, 0.5, 0] becomes (1,
        // 0.5, 0, 1), so a colour without alpha is opaque.
        out = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
        for (size_t i = 0; i < v.size(); ++i)
            if (!AsFloat(v[i], out[static_cast<int>(i)])) return Fail(fmt::format("{}: a key value is not a number", where));
        return true;
    }

    // Reads one curve and ties it to a binding, the pair of path and property. Bindings belong to
    // the controller, so curves of different states that animate the same thing share one index.
    bool Curve(const Json& j, AnimatorController& c, AnimatorStateDef& s, const std::string& where) {
        if (!Keys(j, {"path", "property", "keys"}, "a curve of " + where)) return false;
        AnimatedBindingDef binding;
        std::string property;
        if (!String(j, "path", binding.path, "a curve of " + where) || !String(j, "property", property, "a curve of " + where, true))
            return false;
        static const std::map<std::string, AnimatedProperty, std::less<>> kProperties = {
            {"color", AnimatedProperty::Color}, {"alpha", AnimatedProperty::Alpha}, {"scale", AnimatedProperty::Scale},
            {"anchoredPosition", AnimatedProperty::AnchoredPosition}, {"active", AnimatedProperty::Active}};
        auto p = kProperties.find(property);
        if (p == kProperties.end())
            return Fail(fmt::format("a curve of {} has unknown property '{}' (color, alpha, scale, anchoredPosition or active)", where, property));
        binding.property = p->second;
        const std::string curveWhere = fmt::format("curve '{}' of '{}' in {}", property, binding.path, where);
        AnimationCurveDef curve;
        const Json* keys = Array(j, "keys", curveWhere);
        if (!error.empty()) return false;
        // Guarantees that a curve read from a file has at least one key to sample.
        if (!keys || keys->empty()) return Fail(fmt::format("{} has no keys", curveWhere));
        static const std::map<std::string, AnimationEase, std::less<>> kEases = {
            {"linear", AnimationEase::Linear}, {"easeIn", AnimationEase::EaseIn}, {"easeOut", AnimationEase::EaseOut},
            {"easeInOut", AnimationEase::EaseInOut}, {"step", AnimationEase::Step}};
        for (const Json& k : *keys) {
            if (!Keys(k, {"time", "normalizedTime", "value", "ease"}, "a key of " + curveWhere)) return false;
            const bool hasTime = FindMember(k, "time") != nullptr;
            if (hasTime == (FindMember(k, "normalizedTime") != nullptr))
                return Fail(fmt::format("a key of {} needs exactly one of 'time' and 'normalizedTime'", curveWhere));
            AnimationKeyDef key;
            float t = 0.0f;
            if (!Float(k, hasTime ? "time" : "normalizedTime", t, curveWhere)) return false;
            // Same conversion and range rule as for events: in a clip of length 2, a key at time
            // 1.5 lands at 0.75.
            const float normalized = hasTime ? t / s.length : t;
            if (!(normalized >= 0.0f && normalized <= 1.0f + 1e-6f)) return Fail(fmt::format("a key of {} lies outside its clip", curveWhere));
            key.normalizedTime = std::min(normalized, 1.0f);
            const Json* value = FindMember(k, "value");
            if (!value) return Fail(fmt::format("a key of {} has no 'value'", curveWhere));
            if (!KeyValue(*value, binding.property, key.value, curveWhere)) return false;
            std::string ease;
            if (!String(k, "ease", ease, curveWhere)) return false;
            if (!ease.empty()) {
                auto e = kEases.find(ease);
                if (e == kEases.end())
                    return Fail(fmt::format("{} has unknown ease '{}' (linear, easeIn, easeOut, easeInOut or step)", curveWhere, ease));
                key.ease = e->second;
            }
            // Overrides the ease from the file, since a blend between off and on would give values
            // in between. An unknown ease name has already been refused above, even for this
            // property.
            if (binding.property == AnimatedProperty::Active) key.ease = AnimationEase::Step;
            curve.keys.push_back(key);
        }
        // Sample walks neighbouring keys and needs them in time order. The stable sort keeps file
        // order for equal times, which allows a hard jump: with keys A and B both at 0.5, time 0.5
        // still gives A and any later time starts from B.
        std::stable_sort(curve.keys.begin(), curve.keys.end(),
                         [](const AnimationKeyDef& a, const AnimationKeyDef& b) { return a.normalizedTime < b.normalizedTime; });
        auto same = [&](const AnimatedBindingDef& b) { return b.path == binding.path && b.property == binding.property; };
        auto found = std::find_if(c.bindings.begin(), c.bindings.end(), same);
        // If nothing was found, found is the end and the index equals the current size, which is
        // the slot push_back fills next: with two bindings the new one gets 2. The index is taken
        // before push_back because that may invalidate the iterator.
        curve.binding = static_cast<int>(found - c.bindings.begin());
        if (found == c.bindings.end()) c.bindings.push_back(binding);
        // Two curves of one state on the same binding would both claim its value, so the second is
        // refused. Other states may use the binding freely.
        for (const AnimationCurveDef& other : s.curves)
            if (other.binding == curve.binding) return Fail(fmt::format("{} is animated twice", curveWhere));
        s.curves.push_back(std::move(curve));
        return true;
    }

    // Builds the state in a local and appends it as the last step, so layer.states holds complete
    // states only. The length is checked before events and curves are read, since both divide by
    // it.
    bool State(const Json& j, AnimatorController& c, AnimatorLayerDef& layer) {
        if (!Keys(j, {"name", "path", "length", "loop", "speed", "speedParameter", "hooks", "events", "curves"},
                  "a state of layer '" + layer.name + "'"))
            return false;
        AnimatorStateDef s;
        if (!String(j, "name", s.name, "a state of layer '" + layer.name + "'", true)) return false;
        const std::string where = fmt::format("state '{}'", s.name);
        // Transition reads this name in 'from' as the any-state source, so a state called that
        // could not be named there as a start.
        if (s.name == "Any State" || s.name == "any state") return Fail("a state may not be called 'Any State'");
        // The default path, for example 'Base.Idle' for state 'Idle' in layer 'Base'. A 'path' key
        // in the file replaces it.
        s.fullPath = layer.name + "." + s.name;
        if (!String(j, "path", s.fullPath, where)) return false;
        if (!Float(j, "length", s.length, where) || !Bool(j, "loop", s.loop, where) || !Float(j, "speed", s.speed, where))
            return false;
        // The negated test also refuses NaN.
        if (!(s.length > 0.0f)) return Fail(fmt::format("{} has a length that is not above 0", where));
        std::string speedParameter;
        if (!String(j, "speedParameter", speedParameter, where)) return false;
        if (!speedParameter.empty()) {
            s.speedParameter = c.FindParameter(speedParameter);
            // The index is tested first, because a failed lookup gives -1 and must not be used to
            // index the list.
            if (s.speedParameter < 0 || c.parameters[static_cast<size_t>(s.speedParameter)].type != AnimatorParameterType::Float)
                return Fail(fmt::format("{} has speed parameter '{}', which is not a float parameter", where, speedParameter));
        }
        if (const Json* hooks = Array(j, "hooks", where)) {
            for (const Json& h : *hooks) {
                std::string hook;
                if (!AsString(h, hook) || hook.empty()) return Fail(fmt::format("a hook of {} is not a type name", where));
                s.hooks.push_back(std::move(hook));
            }
        }
        // If 'hooks' is not a list, the block above is skipped just as if the key were absent;
        // this check stops the reading in that case. The ones after events and curves do the same.
        if (!error.empty()) return false;
        if (const Json* events = Array(j, "events", where))
            for (const Json& e : *events)
                if (!Event(e, s, where)) return false;
        if (!error.empty()) return false;
        // Puts events in time order whatever the order in the file; events at the same time keep
        // their file order.
        std::stable_sort(s.events.begin(), s.events.end(),
                         [](const AnimationEventDef& a, const AnimationEventDef& b) { return a.normalizedTime < b.normalizedTime; });
        if (const Json* curves = Array(j, "curves", where))
            for (const Json& curve : *curves)
                if (!Curve(curve, c, s, where)) return false;
        if (!error.empty()) return false;
        // Full paths must differ within a layer, but short names may repeat. FindState then
        // returns the first state with that name.
        for (const AnimatorStateDef& other : layer.states)
            if (other.fullPath == s.fullPath) return Fail(fmt::format("two states have the path '{}'", s.fullPath));
        // Taken after the optional 'path' was read, so the second hash matches the final path.
        s.nameHash = AnimatorStringToHash(s.name);
        s.fullPathHash = AnimatorStringToHash(s.fullPath);
        layer.states.push_back(std::move(s));
        return true;
    }

    // Resolves the parameter's name to its index and refuses a mode that makes no sense for the
    // parameter's type, so a condition that gets through fits its parameter.
    bool Condition(const Json& j, const AnimatorController& c, AnimatorTransitionDef& t, const std::string& where) {
        if (!Keys(j, {"parameter", "mode", "threshold"}, "a condition of " + where)) return false;
        std::string parameter, mode;
        if (!String(j, "parameter", parameter, "a condition of " + where, true) ||
            !String(j, "mode", mode, "a condition of " + where, true))
            return false;
        AnimatorConditionDef cond;
        cond.parameter = c.FindParameter(parameter);
        if (cond.parameter < 0) return Fail(fmt::format("{} tests unknown parameter '{}'", where, parameter));
        static const std::map<std::string, AnimatorConditionMode, std::less<>> kModes = {
            {"If", AnimatorConditionMode::If},           {"IfNot", AnimatorConditionMode::IfNot},
            {"Greater", AnimatorConditionMode::Greater}, {"Less", AnimatorConditionMode::Less},
            {"Equals", AnimatorConditionMode::Equals},   {"NotEqual", AnimatorConditionMode::NotEqual}};
        auto m = kModes.find(mode);
        if (m == kModes.end()) return Fail(fmt::format("{} has unknown condition mode '{}'", where, mode));
        cond.mode = m->second;
        const AnimatorParameterType type = c.parameters[static_cast<size_t>(cond.parameter)].type;
        bool fits = false;
        // Bool and trigger go with If and IfNot, float and int with Greater and Less. Equals and
        // NotEqual take int alone, so an exact comparison of floats cannot be written in a file.
        switch (cond.mode) {
        case AnimatorConditionMode::If:
        case AnimatorConditionMode::IfNot:
            fits = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
            break;
        case AnimatorConditionMode::Greater:
        case AnimatorConditionMode::Less:
            fits = type == AnimatorParameterType::Float || type == AnimatorParameterType::Int;
            break;
        case AnimatorConditionMode::Equals:
        case AnimatorConditionMode::NotEqual: fits = type == AnimatorParameterType::Int; break;
        }
        if (!fits) return Fail(fmt::format("{}: mode '{}' does not fit parameter '{}'", where, mode, parameter));
        // Read as a float even for an int parameter, and optional in every mode.
        if (!Float(j, "threshold", cond.threshold, where)) return false;
        t.conditions.push_back(cond);
        return true;
    }

    // Needs the layer's states to be complete, because 'from' and 'to' are turned into indexes
    // into them. Both accept a full path or a short name, and neither can reach a state of another
    // layer.
    bool Transition(const Json& j, const AnimatorController& c, AnimatorLayerDef& layer) {
        const std::string anyWhere = "a transition of layer '" + layer.name + "'";
        if (!Keys(j, {"from", "to", "conditions", "hasExitTime", "exitTime", "duration", "offset", "canTransitionToSelf"}, anyWhere))
            return false;
        std::string from, to;
        if (!String(j, "from", from, anyWhere, true) || !String(j, "to", to, anyWhere, true)) return false;
        const std::string where = fmt::format("transition '{}' -> '{}'", from, to);
        AnimatorTransitionDef t;
        // A lower-case copy used for the any-state test alone, so 'Any State' and 'any state' mean
        // the same. Real state names are looked up with their case unchanged.
        std::string lower = from;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        if (lower == "any state") {
            t.from = kAnyState;
        } else {
            t.from = layer.FindState(from);
            if (t.from < 0) return Fail(fmt::format("{} starts at unknown state '{}'", where, from));
        }
        t.to = layer.FindState(to);
        if (t.to < 0) return Fail(fmt::format("{} leads to unknown state '{}'", where, to));
        if (!Bool(j, "hasExitTime", t.hasExitTime, where) || !Float(j, "exitTime", t.exitTime, where) ||
            !Float(j, "duration", t.duration, where) || !Float(j, "offset", t.offset, where) ||
            !Bool(j, "canTransitionToSelf", t.canTransitionToSelf, where))
            return false;
        // There is no upper limit, so an exit time above 1 is accepted; the offset, by contrast,
        // must stay within 0..1. The negated tests refuse NaN as well.
        if (!(t.exitTime >= 0.0f)) return Fail(fmt::format("{} has a negative exit time", where));
        if (!(t.duration >= 0.0f)) return Fail(fmt::format("{} has a negative duration", where));
        if (!(t.offset >= 0.0f && t.offset <= 1.0f)) return Fail(fmt::format("{} has an offset outside 0..1", where));
        if (const Json* conditions = Array(j, "conditions", where))
            for (const Json& cond : *conditions)
                if (!Condition(cond, c, t, where)) return false;
        if (!error.empty()) return false;
        if (t.from == kAnyState && t.hasExitTime) return Fail(fmt::format("{}: an any-state transition cannot have an exit time", where));
        // The transition is stored once in layer.transitions, and its source keeps just the index.
        // It is taken before the push: with three transitions read so far, the new one is number
        // 3. The index lists therefore follow the order in the file.
        const int index = static_cast<int>(layer.transitions.size());
        if (t.from == kAnyState) layer.anyStateTransitions.push_back(index);
        else layer.states[static_cast<size_t>(t.from)].transitions.push_back(index);
        layer.transitions.push_back(std::move(t));
        return true;
    }

    // Reads the states before the default state and the transitions, since both refer to states by
    // name. The layer joins the controller only once it has been read completely.
    bool Layer(const Json& j, AnimatorController& c) {
        if (!Keys(j, {"name", "weight", "defaultState", "states", "transitions"}, "a layer")) return false;
        AnimatorLayerDef layer;
        if (!String(j, "name", layer.name, "a layer", true)) return false;
        const std::string where = fmt::format("layer '{}'", layer.name);
        // Layers are also looked up by name, and default state paths begin with the layer's name,
        // so a repeated name would be ambiguous.
        for (const AnimatorLayerDef& other : c.layers)
            if (other.name == layer.name) return Fail(fmt::format("two layers are called '{}'", layer.name));
        if (!Float(j, "weight", layer.weight, where)) return false;
        if (!(layer.weight >= 0.0f && layer.weight <= 1.0f)) return Fail(fmt::format("{} has a weight outside 0..1", where));
        if (const Json* states = Array(j, "states", where))
            for (const Json& s : *states)
                if (!State(s, c, layer)) return false;
        if (!error.empty()) return false;
        std::string defaultState;
        if (!String(j, "defaultState", defaultState, where)) return false;
        // Without a name the first state in the file becomes the default. A name given in a layer
        // that has no states is an error, because the lookup cannot succeed.
        if (!defaultState.empty()) {
            layer.defaultState = layer.FindState(defaultState);
            if (layer.defaultState < 0) return Fail(fmt::format("{} has unknown default state '{}'", where, defaultState));
        } else if (!layer.states.empty()) {
            layer.defaultState = 0;
        }
        if (const Json* transitions = Array(j, "transitions", where))
            for (const Json& t : *transitions)
                if (!Transition(t, c, layer)) return false;
        if (!error.empty()) return false;
        c.layers.push_back(std::move(layer));
        return true;
    }

    bool Controller(const Json& root, AnimatorController& c) {
        if (!Keys(root, {"format_version", "parameters", "layers"}, "the controller")) return false;
        // A file without format_version counts as version 1.
        int version = 1;
        if (!Int(root, "format_version", version, "the controller")) return false;
        if (version != 1) return Fail(fmt::format("unsupported format_version {}", version));
        if (!Parameters(root, c)) return false;
        if (const Json* layers = Array(root, "layers", "the controller"))
            for (const Json& l : *layers)
                if (!Layer(l, c)) return false;
        // Not simply true: a 'layers' value that is not a list skips the loop and shows up in
        // error alone. A controller without layers is valid.
        return error.empty();
    }
};

// Where controller files are read from: configuration like the assets folder, set before a run (or
// a test) starts; empty: the assets folder's animators/.
std::string g_folderOverride;

// Controllers added from text are keyed by name and win over files. Loaded ones are keyed by path,
// so the same name under another folder is a different entry. The transparent std::less<> allows
// lookups by string_view without building a string.
struct Cache {
    std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> added;  // by name
    std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> loaded; // by file path
};
// The current world's controllers (a fresh empty cache per call with no world).
Cache& TheCache() { return CurrentContext<Cache>(); }

// Asset names come from scene files: a plain file name, never a path.
bool IsPlainAssetName(std::string_view name) {
    // A leading dot is refused here, which also covers '.' and '..'.
    if (name.empty() || name.size() > 128 || name.front() == '.') return false;
    for (char ch : name) {
        // Path separators are not in the accepted set, so the name cannot point into another
        // folder. The cast is needed because std::isalnum is undefined for negative char values.
        const bool ok = std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-' || ch == ' ' || ch == '.';
        if (!ok) return false;
    }
    // Also refuses two dots in the middle, as in 'a..b', and whatever Assets::NameProblem objects
    // to; null from it means no objection.
    return name.find("..") == std::string_view::npos && Assets::NameProblem(name) == nullptr;
}

} // namespace

// A 32-bit FNV-1a hash over the bytes of the text, so upper and lower case give different results.
// The arithmetic is unsigned because it is meant to wrap around, and the returned int can be
// negative.
int AnimatorStringToHash(std::string_view text) {
    uint32_t h = 2166136261u;
    for (char ch : text) {
        // Without the cast, a byte above 127 could be sign-extended and change the upper bits of
        // the hash too.
        h ^= static_cast<unsigned char>(ch);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

// Maps progress 0..1 to eased progress; each ease starts at 0 and ends at 1. At u = 0.25, EaseIn
// gives 0.0625, EaseOut 0.4375 and EaseInOut 0.15625.
float ApplyEase(AnimationEase ease, float u) {
    u = std::clamp(u, 0.0f, 1.0f);
    switch (ease) {
    case AnimationEase::Linear: return u;
    case AnimationEase::EaseIn: return u * u;
    case AnimationEase::EaseOut: return 1.0f - (1.0f - u) * (1.0f - u);
    case AnimationEase::EaseInOut: return u * u * (3.0f - 2.0f * u);
    // Holds the earlier value for the whole segment and switches exactly at its end.
    case AnimationEase::Step: return u >= 1.0f ? 1.0f : 0.0f;
    }
    // Reached only with a value outside the enum, which then acts as linear.
    return u;
}

// Finds the segment that contains t and blends its two values. The ease comes from the key at the
// segment's end. With keys 0.2 (value 0) and 0.6 (value 10, EaseIn), t = 0.4 gives u = 0.5, eased
// 0.25, so the result is 2.5.
glm::vec4 AnimationCurveDef::Sample(float t) const {
    if (keys.empty()) return glm::vec4(0.0f);
    // Times up to the first key hold that key's value; nothing is extrapolated.
    if (!(t > keys.front().normalizedTime)) return keys.front().value; // also a NaN time
    for (size_t i = 1; i < keys.size(); ++i) {
        const AnimationKeyDef& a = keys[i - 1];
        const AnimationKeyDef& b = keys[i];
        // A time exactly on a key belongs to the segment that ends there, so it yields that key's
        // own value.
        if (t > b.normalizedTime) continue;
        const float span = b.normalizedTime - a.normalizedTime;
        const float u = span > 0.0f ? (t - a.normalizedTime) / span : 1.0f;
        return a.value + (b.value - a.value) * ApplyEase(b.ease, u);
    }
    // Past the last key its value is held.
    return keys.back().value;
}

// Searches every full path before any short name, so a state's short name cannot hide another
// state whose path is the same text. Returns -1 if neither matches.
int AnimatorLayerDef::FindState(std::string_view nameOrPath) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].fullPath == nameOrPath) return static_cast<int>(i);
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == nameOrPath) return static_cast<int>(i);
    return -1;
}

// Returns the position in the list, which states and conditions store, or -1. The comparison is
// exact, including case.
int AnimatorController::FindParameter(std::string_view parameterName) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == parameterName) return static_cast<int>(i);
    return -1;
}

// Parses into a local and moves it to out at the end, so a failure leaves out as it was. The error
// pointer may be null.
bool ParseAnimatorController(std::string_view name, std::string_view jsonText, AnimatorController& out, std::string* error) {
    Json root;
    std::string parseError;
    if (!ParseJson(jsonText, root, &parseError, kMaxControllerBytes)) {
        if (error) *error = parseError;
        return false;
    }
    AnimatorController parsed;
    parsed.name = std::string(name);
    ControllerReader reader;
    if (!reader.Controller(root, parsed)) {
        if (error) *error = reader.error;
        return false;
    }
    out = std::move(parsed);
    return true;
}

namespace AnimatorControllers {

// One object serves all callers. It is const, so no holder can change it for the others.
std::shared_ptr<const AnimatorController> Empty() {
    static const std::shared_ptr<const AnimatorController> empty = std::make_shared<AnimatorController>();
    return empty;
}

// Never returns null: each failure is logged and yields the empty controller. An empty name yields
// it without a log line.
std::shared_ptr<const AnimatorController> Load(std::string_view name) {
    if (name.empty()) return Empty();
    Cache& cache = TheCache();
    // Comes before the name check, so a controller added from text may have a name that would not
    // do as a file name.
    if (auto it = cache.added.find(name); it != cache.added.end()) return it->second;
    if (!IsPlainAssetName(name)) {
        Log::Error(fmt::format("Animator controller '{}': not a plain asset name; using an empty controller", name));
        return Empty();
    }
    const std::string path = Folder() + "/" + std::string(name) + ".json";
    if (auto it = cache.loaded.find(path); it != cache.loaded.end()) return it->second;

    // Starts as the empty controller and is replaced after a successful parse only, so the failing
    // branches have nothing to do but log.
    std::shared_ptr<const AnimatorController> result = Empty();
    std::string text, readError;
    const ReadFileStatus status = ReadWholeFile(path, text, kMaxControllerBytes, &readError);
    if (status == ReadFileStatus::Missing) {
        Log::Error(fmt::format("Animator controller '{}' not found at {}; using an empty controller", name, path));
    } else if (status != ReadFileStatus::Ok) {
        Log::Error(fmt::format("Animator controller '{}' could not be read ({}); using an empty controller", name, readError));
    } else {
        auto controller = std::make_shared<AnimatorController>();
        std::string parseError;
        if (ParseAnimatorController(name, text, *controller, &parseError)) result = controller;
        else Log::Error(fmt::format("Animator controller '{}' in {}: {}; using an empty controller", name, path, parseError));
    }
    // A file corrected on disk is therefore not read again in this world until ClearCache runs.
    cache.loaded.emplace(path, result); // failures too: one log line per bad file
    return result;
}

// Parses before touching the cache, so faulty text leaves an earlier controller of the same name
// in place. Good text replaces it for later Load calls, while holders of the earlier pointer keep
// what they have.
bool AddFromText(std::string name, std::string_view jsonText) {
    auto controller = std::make_shared<AnimatorController>();
    std::string parseError;
    if (!ParseAnimatorController(name, jsonText, *controller, &parseError)) {
        Log::Error(fmt::format("Animator controller '{}': {}", name, parseError));
        return false;
    }
    TheCache().added[std::move(name)] = std::move(controller);
    return true;
}

// An empty folder goes back to the default. Clearing the cache also drops controllers added from
// text, so call this before AddFromText.
void SetFolder(std::string folder) {
    g_folderOverride = std::move(folder);
    ClearCache();
}

std::string Folder() { return g_folderOverride.empty() ? Assets::PathOf("animators") : g_folderOverride; }

// Empties the current world's cache only. Controllers already handed out live on through their
// shared pointers, but those added from text must be added again before Load can find them.
void ClearCache() {
    TheCache().added.clear();
    TheCache().loaded.clear();
}

} // namespace AnimatorControllers

} // namespace engine
