#pragma once
// Animator controllers: the read-only description an Animator plays. A
// controller is content, "Animators/<name>.json" in the data folder:
//
//   {
//     "defaultState": "Idle",            // optional; the first state otherwise
//     "speed": 1,                        // optional; the animator's initial speed
//     "parameters": { "Speed": 1 },      // float parameters and their initial values
//     "states": [
//       { "name": "Dig",
//         "clip": "Dig",                 // optional; the clip's name, the state's name otherwise
//         "length": 2.0,                 // clip length in seconds (> 0)
//         "loop": true,                  // optional, false
//         "frameRate": 30,               // optional, 30; "frame" event times use it
//         "speed": 1,                    // optional state speed, 1
//         "speedParameter": "Speed",     // optional float parameter multiplying the speed
//         "events": [ { "time": 0.5, "name": "Rock1_0" },
//                     { "frame": 12, "name": "BlockJob", "int": 3 },
//                     { "time": 1.0, "name": "Say", "string": "hello" },
//                     { "time": 1.5, "name": "Grow", "float": 0.25 } ],
//         "curves": [ { "path": "Claw", "property": "position",   // or "rotation" (Euler
//                       "keys": [ [0, 0, 1, 0], [1, 0, 2, 0] ] } ] // degrees) or "scale";
//       } ]                                                        // [time, x, y, z]
//   }
//
// Bad entries are logged with the controller's name and skipped or clamped;
// a controller never fails to build (an unusable document gives one with no
// states).
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

// The argument an animation event carries: none, an integer, a number or a text.
using AnimArg = std::variant<std::monostate, int, double, std::string>;

struct AnimationEvent {
    std::string name;
    double time = 0.0;  // seconds into the clip, within [0, length]
    AnimArg arg;
    // Order among events at the same time: definition order, run-time ones after.
    uint64_t seq = 0;
    // Filled in when delivered: the state it belongs to.
    std::string state;

    bool HasArg() const { return !std::holds_alternative<std::monostate>(arg); }
    // Typed reads; a wrong shape logs and gives 0 / "" (numbers convert to Float()).
    int Int() const;
    float Float() const;
    std::string String() const;
};

enum class CurveProperty { Position, Rotation, Scale };

// A keyframed local position, rotation or scale of the object at `path` below
// the animator's object ("" for the object itself). Linear between keys,
// rotations are spherical; before the first and after the last key it holds.
struct TransformCurve {
    std::string path;
    CurveProperty property = CurveProperty::Position;
    std::vector<float> times;
    std::vector<glm::vec3> values;     // position / scale keys
    std::vector<glm::quat> rotations;  // rotation keys
    glm::vec3 SampleVec(float t) const;
    glm::quat SampleRot(float t) const;
};

struct AnimatorState {
    std::string name;
    std::string clip;
    float length = 1.0f;
    bool loop = false;
    float frameRate = 30.0f;
    float speed = 1.0f;
    std::string speedParameter;          // empty: none
    std::vector<AnimationEvent> events;  // sorted by (time, seq)
    std::vector<TransformCurve> curves;
};

class AnimatorController {
public:
    // Builds a controller from its document; problems are logged with `name`.
    static std::shared_ptr<const AnimatorController> FromJson(const nlohmann::json& doc,
                                                              std::string_view name);
    // "Animators/<name>.json" through Assets (cached while the asset is), or
    // none (logged) when the file is missing or is not JSON.
    static std::shared_ptr<const AnimatorController> Load(std::string_view name);

    const std::string& Name() const { return name_; }
    const std::vector<AnimatorState>& States() const { return states_; }
    int DefaultState() const { return default_; }  // -1 when there are no states
    float Speed() const { return speed_; }
    const std::vector<std::pair<std::string, float>>& Parameters() const { return parameters_; }

    int FindState(std::string_view name) const;      // -1 when none
    int FindParameter(std::string_view name) const;  // -1 when none
    // The length of the first state whose clip is `clip`, in state order; 0 when none.
    float ClipLength(std::string_view clip) const;

private:
    std::string name_;
    std::vector<AnimatorState> states_;
    std::vector<std::pair<std::string, float>> parameters_;
    int default_ = -1;
    float speed_ = 1.0f;
};

// Inserts `event` into a list sorted by (time, seq).
void InsertSorted(std::vector<AnimationEvent>& events, AnimationEvent event);

}  // namespace engine
