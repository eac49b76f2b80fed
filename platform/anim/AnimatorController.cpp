/*
 * Turns controller documents into states, parameters, events and transform curves, and samples
 * those curves at a given time. Load fetches the asset and reuses an earlier parse where it can;
 * otherwise FromJson reads speed and parameters first and then each state with its events and
 * curves. Bad entries are logged and then skipped or given a default, so one mistake does not cost
 * the whole controller. Events are kept sorted by time and seq, and curve keys by time, because
 * playback and sampling search them in that order. Animators refer to states and parameters by the
 * indices found here.
 */
#include "platform/anim/AnimatorController.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/core/Assets.h"
#include "platform/core/Log.h"

namespace engine {

// The scene's Euler convention (Scene.cpp), so keyed rotations match the ones
// prefabs and Transform::SetLocalEulerAngles give.
glm::quat EulerToQuat(const glm::vec3& degrees);

namespace {

// Must stay positive, since playback divides by the state's length.
constexpr float kDefaultLength = 1.0f;

// When the key is missing or is not a number, out keeps its value, which is how callers retain a
// field's default.
bool Number(const nlohmann::json& j, const char* key, float& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return false;
    out = it->get<float>();
    return std::isfinite(out);
}

// Missing keys and values of another type both read as empty, so callers need just one test.
std::string Text(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Needs the state's length and frame rate to be final, because it converts frames to seconds and
// clamps against the length. On false the caller drops the event.
bool ReadEvent(const nlohmann::json& ej, const AnimatorState& s, uint64_t seq, std::string_view ctx,
               AnimationEvent& out) {
    if (!ej.is_object()) {
        Log::Error(Cat("animator \"", ctx, "\": state \"", s.name, "\" has an event that is not an object"));
        return false;
    }
    out.name = Text(ej, "name");
    if (out.name.empty()) {
        Log::Error(Cat("animator \"", ctx, "\": state \"", s.name, "\" has an event without a name"));
        return false;
    }
    float t = 0, frame = 0;
    // A usable time wins over a frame when both are given.
    if (Number(ej, "time", t)) {
    } else if (Number(ej, "frame", frame)) {
        // Frame 15 at 30 frames per second becomes 0.5 s.
        t = frame / s.frameRate;
    } else {
        Log::Error(Cat("animator \"", ctx, "\": event \"", out.name, "\" of state \"", s.name,
                       "\" has no time or frame"));
        return false;
    }
    if (t < 0 || t > s.length) {
        Log::Warning(Cat("animator \"", ctx, "\": event \"", out.name, "\" of state \"", s.name, "\" at ", t,
                         " s lies outside the clip (0..", s.length, " s); clamped"));
        // Playback never looks for events beyond the clip, so a late one is moved to the end,
        // where it still fires.
        t = std::clamp(t, 0.0f, s.length);
    }
    out.time = t;
    out.seq = seq;
    // The first key holding the right type wins, in the order int, float, string, arg. An "int" of
    // 2.5 is passed over, and "arg" picks its type from the value: 3 is stored as int, 3.5 as
    // double.
    if (auto it = ej.find("int"); it != ej.end() && it->is_number_integer())
        out.arg = it->get<int>();
    else if (auto f = ej.find("float"); f != ej.end() && f->is_number())
        out.arg = f->get<double>();
    else if (auto st = ej.find("string"); st != ej.end() && st->is_string())
        out.arg = st->get<std::string>();
    else if (auto a = ej.find("arg"); a != ej.end()) {
        if (a->is_number_integer())
            out.arg = a->get<int>();
        else if (a->is_number())
            out.arg = a->get<double>();
        else if (a->is_string())
            out.arg = a->get<std::string>();
    }
    return true;
}

// False drops just this curve; the state keeps its others.
bool ReadCurve(const nlohmann::json& cj, const AnimatorState& s, std::string_view ctx, TransformCurve& out) {
    if (!cj.is_object()) return false;
    out.path = Text(cj, "path");
    std::string prop = Text(cj, "property");
    if (prop == "position")
        out.property = CurveProperty::Position;
    else if (prop == "rotation")
        out.property = CurveProperty::Rotation;
    else if (prop == "scale")
        out.property = CurveProperty::Scale;
    else {
        Log::Error(Cat("animator \"", ctx, "\": state \"", s.name, "\": curve \"", out.path,
                       "\" has an unknown property \"", prop, "\" (position, rotation or scale)"));
        return false;
    }
    auto keys = cj.find("keys");
    if (keys == cj.end() || !keys->is_array() || keys->empty()) {
        Log::Error(
            Cat("animator \"", ctx, "\": state \"", s.name, "\": curve \"", out.path, "\" has no keys"));
        return false;
    }
    // Time and value are kept together until sorted, because out stores them in separate lists
    // that must match index by index.
    std::vector<std::pair<float, glm::vec3>> rows;
    for (const auto& k : *keys) {
        bool ok = k.is_array() && k.size() == 4;
        for (size_t i = 0; ok && i < 4; ++i) ok = k[i].is_number();
        if (!ok) {
            Log::Error(Cat("animator \"", ctx, "\": state \"", s.name, "\": curve \"", out.path,
                           "\" has a key that is not [time, x, y, z]; skipped"));
            continue;
        }
        rows.emplace_back(k[0].get<float>(),
                          glm::vec3(k[1].get<float>(), k[2].get<float>(), k[3].get<float>()));
    }
    // Ensures that a curve which is kept has at least one key.
    if (rows.empty()) return false;
    // A stable sort keeps keys with equal times in file order, which allows a step: with A and B
    // both at 1 s between other keys, the curve runs up to A and continues from B.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [t, v] : rows) {
        out.times.push_back(t);
        // Just one of the two lists is filled, depending on the property. Angles are converted
        // once here, so sampling interpolates quaternions rather than degrees.
        if (out.property == CurveProperty::Rotation)
            out.rotations.push_back(EulerToQuat(v));
        else
            out.values.push_back(v);
    }
    return true;
}

// Index of the key segment containing t and the blend within it.
std::pair<size_t, float> Segment(const std::vector<float>& times, float t) {
    // Times before the first key hold it, and times after the last hold that one. Both return
    // weight 0, which tells the samplers not to read key i + 1.
    if (times.size() < 2 || t <= times.front()) return {0, 0.0f};
    if (t >= times.back()) return {times.size() - 1, 0.0f};
    // Finds the first key later than t. With keys at 0, 1 and 3 and t = 2, hi is 2, lo is 1 and
    // the weight is (2 - 1) / 2 = 0.5.
    size_t hi = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
    size_t lo = hi - 1;
    float span = times[hi] - times[lo];
    return {lo, span > 0 ? (t - times[lo]) / span : 0.0f};
}

}  // namespace

// --------------------------------------------------------- AnimationEvent

int AnimationEvent::Int() const {
    // A double is not converted: an argument of 2.5 is logged and reads 0.
    if (const int* i = std::get_if<int>(&arg)) return *i;
    Log::Warning(Cat("animation event \"", name, "\" has no integer argument"));
    return 0;
}

float AnimationEvent::Float() const {
    // Accepts both number types, since a whole number in the document is stored as int.
    if (const double* d = std::get_if<double>(&arg)) return static_cast<float>(*d);
    if (const int* i = std::get_if<int>(&arg)) return static_cast<float>(*i);
    Log::Warning(Cat("animation event \"", name, "\" has no number argument"));
    return 0.0f;
}

std::string AnimationEvent::String() const {
    if (const std::string* s = std::get_if<std::string>(&arg)) return *s;
    Log::Warning(Cat("animation event \"", name, "\" has no text argument"));
    return {};
}

// Keeps the list ordered by time, then by seq, the same order in which the animator's cursor
// moves. An event at 0.5 with seq 4 goes behind one at 0.5 with seq 3.
void InsertSorted(std::vector<AnimationEvent>& events, AnimationEvent event) {
    auto at = std::upper_bound(events.begin(), events.end(), event, [](const auto& a, const auto& b) {
        return a.time != b.time ? a.time < b.time : a.seq < b.seq;
    });
    events.insert(at, std::move(event));
}

// --------------------------------------------------------- TransformCurve

glm::vec3 TransformCurve::SampleVec(float t) const {
    // Rotation curves leave values empty and would read as zero here; SampleRot likewise gives the
    // identity for the others.
    if (values.empty()) return glm::vec3(0.0f);
    auto [i, w] = Segment(times, t);
    // A weight above 0 occurs only between two keys, so i + 1 exists whenever it is read.
    return w > 0 ? glm::mix(values[i], values[i + 1], w) : values[i];
}

glm::quat TransformCurve::SampleRot(float t) const {
    if (rotations.empty()) return glm::quat(1, 0, 0, 0);
    auto [i, w] = Segment(times, t);
    return w > 0 ? glm::slerp(rotations[i], rotations[i + 1], w) : rotations[i];
}

// ----------------------------------------------------- AnimatorController

std::shared_ptr<const AnimatorController> AnimatorController::FromJson(const nlohmann::json& doc,
                                                                       std::string_view name) {
    // The result is never null. A document without usable states gives a controller that an
    // animator can hold but that has no state to play.
    auto c = std::make_shared<AnimatorController>();
    c->name_ = std::string(name);
    if (!doc.is_object()) {
        Log::Error(Cat("animator \"", name, "\": the document is not an object; it has no states"));
        return c;
    }
    if (float sp; Number(doc, "speed", sp)) c->speed_ = sp < 0 ? 0 : sp;
    // Read before the states, which check their speed parameters against this list.
    if (auto it = doc.find("parameters"); it != doc.end()) {
        if (it->is_object()) {
            for (const auto& [key, value] : it->items()) {
                if (value.is_number())
                    c->parameters_.emplace_back(key, value.get<float>());
                else
                    Log::Error(Cat("animator \"", name, "\": parameter \"", key, "\" is not a number"));
            }
        } else {
            Log::Error(Cat("animator \"", name, "\": \"parameters\" should map names to numbers"));
        }
    }
    auto states = doc.find("states");
    if (states == doc.end() || !states->is_array()) {
        Log::Error(Cat("animator \"", name, "\" has no \"states\" list"));
        return c;
    }
    for (const auto& sj : *states) {
        AnimatorState s;
        s.name = sj.is_object() ? Text(sj, "name") : std::string();
        if (s.name.empty()) {
            Log::Error(Cat("animator \"", name, "\": a state without a name; skipped"));
            continue;
        }
        // Names must be unique because FindState returns the first match, so a second definition
        // could never be reached.
        if (c->FindState(s.name) >= 0) {
            Log::Error(
                Cat("animator \"", name, "\": state \"", s.name, "\" is defined twice; the first is kept"));
            continue;
        }
        s.clip = Text(sj, "clip");
        // ClipLength searches by clip name, so a state that gives none can be found under its own
        // name.
        if (s.clip.empty()) s.clip = s.name;
        // Length and frame rate are settled before the events below, which depend on both.
        if (!Number(sj, "length", s.length) || s.length <= 0) {
            Log::Error(Cat("animator \"", name, "\": state \"", s.name,
                           "\" needs a positive \"length\"; using ", kDefaultLength, " s"));
            s.length = kDefaultLength;
        }
        if (auto it = sj.find("loop"); it != sj.end() && it->is_boolean()) s.loop = it->get<bool>();
        if (Number(sj, "frameRate", s.frameRate) && s.frameRate <= 0) {
            Log::Error(
                Cat("animator \"", name, "\": state \"", s.name, "\" has a frame rate <= 0; using 30"));
            s.frameRate = 30.0f;
        }
        if (Number(sj, "speed", s.speed) && s.speed < 0) {
            Log::Warning(
                Cat("animator \"", name, "\": state \"", s.name, "\" has a negative speed; using 0"));
            s.speed = 0;
        }
        s.speedParameter = Text(sj, "speedParameter");
        if (!s.speedParameter.empty() && c->FindParameter(s.speedParameter) < 0) {
            Log::Warning(Cat("animator \"", name, "\": state \"", s.name,
                             "\" names an undeclared speed parameter \"", s.speedParameter,
                             "\"; it is added with the value 1"));
            // A factor of 1 leaves the state's speed unchanged. Declaring the parameter lets
            // SetFloat drive it, and appending keeps the earlier indices valid.
            c->parameters_.emplace_back(s.speedParameter, 1.0f);
        }
        if (auto it = sj.find("events"); it != sj.end() && it->is_array()) {
            // Counts the accepted events of this state, so those at the same time fire in document
            // order.
            uint64_t seq = 0;
            for (const auto& ej : *it) {
                AnimationEvent e;
                if (ReadEvent(ej, s, seq, name, e)) {
                    ++seq;
                    InsertSorted(s.events, std::move(e));
                }
            }
        }
        if (auto it = sj.find("curves"); it != sj.end() && it->is_array()) {
            for (const auto& cj : *it) {
                TransformCurve curve;
                if (ReadCurve(cj, s, name, curve)) s.curves.push_back(std::move(curve));
            }
        }
        c->states_.push_back(std::move(s));
    }
    if (c->states_.empty()) {
        Log::Error(Cat("animator \"", name, "\" has no usable states"));
        return c;
    }
    // Set only once a state exists, so the index is valid; an unknown default name leaves it at
    // the first state.
    c->default_ = 0;
    std::string def = Text(doc, "defaultState");
    if (!def.empty()) {
        int i = c->FindState(def);
        if (i < 0)
            Log::Error(Cat("animator \"", name, "\": default state \"", def, "\" does not exist; using \"",
                           c->states_[0].name, "\""));
        else
            c->default_ = i;
    }
    return c;
}

std::shared_ptr<const AnimatorController> AnimatorController::Load(std::string_view name) {
    // Parsed controllers are shared by every animator that names them, for as
    // long as the asset cache holds the same document.
    struct Entry {
        std::weak_ptr<const Asset> asset;
        std::shared_ptr<const AnimatorController> controller;
    };
    static std::unordered_map<std::string, Entry> cache;
    if (name.empty()) return nullptr;
    AssetPtr asset = Assets::Load(Cat("Animators/", name));
    // A failed load leaves the cache untouched, so a later call asks for the asset again.
    if (!asset) return nullptr;
    Entry& e = cache[std::string(name)];
    // The weak reference does not keep the asset alive. Once it is gone or another object has
    // taken its place, the document is parsed again, while animators holding the old controller
    // keep it through their own pointer.
    if (e.controller && e.asset.lock() == asset) return e.controller;
    e.asset = asset;
    e.controller = FromJson(asset->doc, name);
    return e.controller;
}

// The match is exact and case-sensitive. The index is also used for the animator's per-state
// lists, so states must not be reordered after loading.
int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

// Indexes the animator's current values as well as the defaults here, as both lists share one
// order.
int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].first == name) return static_cast<int>(i);
    return -1;
}

float AnimatorController::ClipLength(std::string_view clip) const {
    // States may share a clip name yet differ in length; the first one in document order decides.
    for (const auto& s : states_)
        if (s.clip == clip) return s.length;
    return 0.0f;
}

}  // namespace engine
