// Animator controllers: a refused text leaves the controller untouched; an accepted one is the same
// on every parse, and every index in it points at something that exists.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/anim/animator_controller.h"
#include "platform/app/engine_setup.h"

using namespace engine;

namespace {

// Everything the parser fills in, as text, for comparing two controllers.
std::string Describe(const AnimatorController& c) {
    // Numbers go through std::to_string, which gives floats six decimals and bools 0 or 1. The
    // sentinel's parameter below, for instance, ends in ":0.000000:7:0,". As text, a NaN also
    // equals a NaN, which a comparison of floats would deny.
    std::string d = c.name + "|";
    for (const auto& p : c.parameters)
        d += p.name + ":" + std::to_string(int(p.type)) + ":" + std::to_string(p.defaultFloat) + ":" +
             std::to_string(p.defaultInt) + ":" + std::to_string(p.defaultBool) + ",";
    for (const auto& l : c.layers) {
        d += "[" + l.name + ":" + std::to_string(l.weight) + ":" + std::to_string(l.defaultState);
        for (const auto& s : l.states) {
            // The two hashes of a state are left out; CheckIndices ties them to the name and path
            // written here.
            d += "{" + s.name + ":" + s.fullPath + ":" + std::to_string(s.length) + ":" + std::to_string(s.loop) + ":" +
                 std::to_string(s.speed) + ":" + std::to_string(s.speedParameter);
            for (const auto& e : s.events)
                d += "(" + e.functionName + ":" + std::to_string(e.normalizedTime) + ":" + std::to_string(e.intParameter) +
                     ":" + std::to_string(e.floatParameter) + ":" + e.stringParameter + ")";
            for (const auto& h : s.hooks) d += "h" + h;
            for (int t : s.transitions) d += "t" + std::to_string(t);
            d += "}";
        }
        for (const auto& t : l.transitions) {
            d += "<" + std::to_string(t.from) + ">" + std::to_string(t.to) + ":" + std::to_string(t.hasExitTime) + ":" +
                 std::to_string(t.exitTime) + ":" + std::to_string(t.duration) + ":" + std::to_string(t.offset) + ":" +
                 std::to_string(t.canTransitionToSelf);
            for (const auto& k : t.conditions)
                d += "c" + std::to_string(k.parameter) + ":" + std::to_string(int(k.mode)) + ":" + std::to_string(k.threshold);
        }
        for (int a : l.anyStateTransitions) d += "a" + std::to_string(a);
        d += "]";
    }
    return d;
}

// Expects a controller the parser accepted. The text serves only for the message, and the first
// check that fails ends the process.
void CheckIndices(const AnimatorController& c, std::string_view text) {
    // The counts are kept as int so that -1 compares as below them; against a size_t it would turn
    // into a huge number.
    const int parameters = static_cast<int>(c.parameters.size());
    // The lookup only has to find something: if a name occurs twice, the index found may be that
    // of the other parameter.
    for (int i = 0; i < parameters; ++i)
        fuzz::Check(c.FindParameter(c.parameters[size_t(i)].name) >= 0, "a parameter is not found by name", text);
    for (const auto& l : c.layers) {
        const int states = static_cast<int>(l.states.size());
        const int transitions = static_cast<int>(l.transitions.size());
        fuzz::Check(std::isfinite(l.weight), "a layer weight is not finite", text);
        // -1 stands for no default state. In a layer without states it is the one value that
        // passes, as no index is below 0.
        fuzz::Check(l.defaultState >= -1 && l.defaultState < states, "a default state outside the layer", text);
        for (const auto& s : l.states) {
            fuzz::Check(s.nameHash == AnimatorStringToHash(s.name) && s.fullPathHash == AnimatorStringToHash(s.fullPath),
                        "a state hash does not match its name", text);
            fuzz::Check(l.FindState(s.fullPath) >= 0, "a state is not found by its path", text);
            // -1 is allowed here too, for a state whose speed hangs on no parameter.
            fuzz::Check(s.speedParameter >= -1 && s.speedParameter < parameters, "a speed parameter outside the list", text);
            fuzz::Check(std::isfinite(s.length) && std::isfinite(s.speed), "a state number is not finite", text);
            for (size_t e = 0; e < s.events.size(); ++e) {
                // A NaN fails this as well, since it compares false with both bounds.
                fuzz::Check(s.events[e].normalizedTime >= 0.0f && s.events[e].normalizedTime <= 1.0f,
                            "an event outside its clip", text);
                // Equal times are fine: 0.2, 0.2, 0.7 passes, while 0.7, 0.2 stops the run. The
                // first event has no predecessor to compare with.
                fuzz::Check(e == 0 || s.events[e - 1].normalizedTime <= s.events[e].normalizedTime, "events out of order", text);
            }
            // These are indices into the transitions of the same layer, not of the whole
            // controller.
            for (int t : s.transitions) fuzz::Check(t >= 0 && t < transitions, "a state transition outside the list", text);
        }
        for (const auto& t : l.transitions) {
            // kAnyState is let through by name because it is no index into the states. The target
            // below gets no such exception: a transition must lead to a real state.
            fuzz::Check(t.from == kAnyState || (t.from >= 0 && t.from < states), "a transition from nowhere", text);
            fuzz::Check(t.to >= 0 && t.to < states, "a transition to nowhere", text);
            // Unlike a speed parameter, a condition may not have -1: it needs a parameter to test.
            for (const auto& k : t.conditions)
                fuzz::Check(k.parameter >= 0 && k.parameter < parameters, "a condition on no parameter", text);
        }
        for (int a : l.anyStateTransitions) fuzz::Check(a >= 0 && a < transitions, "an any-state transition outside the list", text);
    }
}

} // namespace

// libFuzzer calls this once, before the first input, so the types are registered a single time for
// the whole run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    RegisterEngineTypes(); // the state hooks a shipped controller names
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::AsText(data, size);
    // Filled with values unlike the defaults, so that a parser that clears its output before
    // refusing the text is caught; an empty controller would look the same either way.
    AnimatorController sentinel;
    sentinel.name = "sentinel";
    sentinel.parameters.push_back({"Kept", AnimatorParameterType::Int, 0.0f, 7, false});
    AnimatorController out = sentinel;
    std::string error;
    if (!ParseAnimatorController("fuzz", text, out, &error)) {
        fuzz::Check(Describe(out) == Describe(sentinel), "a refused controller changed the output", text);
        fuzz::Check(!error.empty(), "a refused controller gave no reason", text);
        return 0;
    }
    CheckIndices(out, text);
    // Starts empty, whereas the first parse wrote over the sentinel's contents. If the parser
    // added to its output instead of replacing it, "Kept" would appear in one description only.
    // This call also passes no error string, so the parser is run without one.
    AnimatorController again;
    fuzz::Check(ParseAnimatorController("fuzz", text, again), "a controller parses only once", text);
    fuzz::Check(Describe(again) == Describe(out), "a controller parses differently twice", text);
    return 0;
}
