/*
 * Turns a destination into a list of points and walks the Transform along it, one step at a time.
 * SetDestination, switching the follower on and a move from outside all lead to SearchPath, which
 * passes its result to SetPath so that the points and their remaining lengths change together.
 * Step then advances segment_ and the position, and UpdateReached compares what is left with
 * endReachedDistance.
 */
#include "platform/nav/NavAgent.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/nav/NavSystem.h"

namespace engine {

void NavAgent::Reflect(Fields& f) {
    f("maxSpeed", maxSpeed)("endReachedDistance", endReachedDistance)("rotationSpeed", rotationSpeed);
    f("enableRotation", enableRotation)("canMove", canMove)("graphMask", graphMask)("funnel", funnel);
}

void NavAgent::OnEnable() {
    Engine::Current().Get<NavSystem>().AddAgent(this);
}

void NavAgent::OnDisable() {
    if (!Engine::HasCurrent()) return;
    if (auto* nav = Engine::Current().Find<NavSystem>()) nav->RemoveAgent(this);
}

void NavAgent::SetDestination(const glm::vec3& target) {
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) {
        Log::Warning(
            Cat("NavAgent ", GetGameObject().Path(), ": destination is not a finite position; ignored"));
        return;
    }
    destination_ = target;
    hasDestination_ = true;
    // Cleared before the search, so that Step can report an arrival even when the agent already
    // stands at the new target.
    reported_ = false;
    SearchPath();
}

bool NavAgent::SearchPath() {
    if (!hasDestination_ || !Engine::HasCurrent()) {
        SetPath({}, false);
        return false;
    }
    NavPath p = Engine::Current().Get<NavSystem>().FindPath(GetTransform().Position(), destination_,
                                                            graphMask, funnel);
    if (!p.found) {
        // A failed search drops the old route but keeps destination_, so a later SearchPath can
        // try again.
        SetPath({}, false);
        return false;
    }
    SetPath(std::move(p.points), p.partial);
    return true;
}

void NavAgent::SetPath(std::vector<glm::vec3> points, bool partial) {
    path_ = std::move(points);
    partial_ = partial;
    segment_ = 0;
    suffix_.assign(path_.size(), 0.0f);
    // Summed from the back: points at x = 0, 3 and 7 give {7, 4, 0}. An empty or one-point path
    // skips the loop.
    for (size_t i = path_.size(); i-- > 1;)
        suffix_[i - 1] = suffix_[i] + glm::distance(path_[i - 1], path_[i]);
    // Taken afresh here so that Step does not mistake a move made before this search for an
    // outside one.
    written_ = GetTransform().Position();
    hasWritten_ = true;
    UpdateReached();
}

void NavAgent::Teleport(const glm::vec3& position) {
    GetTransform().SetPosition(position);
    SetPath({}, false);
    reported_ = false;
    velocity_ = glm::vec3(0.0f);
}

void NavAgent::SetFollowerEnabled(bool enabled) {
    if (enabled == follower_) return;
    follower_ = enabled;
    velocity_ = glm::vec3(0.0f);
    if (enabled && hasDestination_) SearchPath();
}

float NavAgent::RemainingDistance() const {
    if (path_.empty()) return 0.0f;
    const glm::vec3 pos = GetTransform().Position();
    if (segment_ + 1 >= path_.size()) return glm::distance(pos, path_.back());
    // With points at x = 0, 3, 7 and the agent at x = 1 on the first segment, this is 2 + 4 = 6.
    return glm::distance(pos, path_[segment_ + 1]) + suffix_[segment_ + 1];
}

glm::vec3 NavAgent::SteeringDirection() const {
    if (path_.size() < 2) return glm::vec3(0.0f);
    const glm::vec3 pos = GetTransform().Position();
    if (segment_ + 1 < path_.size()) {
        const glm::vec3 d = path_[segment_ + 1] - pos;
        if (glm::dot(d, d) > 1e-10f) return glm::normalize(d);
    }
    // At (or on) the last point: the direction of the last segment.
    for (size_t i = std::min(segment_ + 1, path_.size() - 1); i > 0; --i) {
        const glm::vec3 d = path_[i] - path_[i - 1];
        if (glm::dot(d, d) > 1e-10f) return glm::normalize(d);
    }
    return glm::vec3(0.0f);
}

void NavAgent::UpdateReached() {
    // Without a path RemainingDistance() is 0, which would otherwise count as an arrival.
    reachedEnd_ = !path_.empty() && RemainingDistance() <= endReachedDistance;
}

bool NavAgent::Step(float dt) {
    velocity_ = glm::vec3(0.0f);
    if (!follower_ || path_.empty()) return false;
    Transform& t = GetTransform();
    const bool moving = canMove && maxSpeed > 0.0f && dt > 0.0f;
    if (moving && hasWritten_ && glm::distance(t.Position(), written_) > 1e-3f) {
        // Someone else moved the object: plan afresh from where it stands.
        if (!SearchPath()) return false;
    }
    if (moving && segment_ + 1 < path_.size()) {
        const glm::vec3 start = t.Position();
        glm::vec3 pos = start;
        float step = maxSpeed * dt;
        // One step may pass several points: with 0.5 to spend and the next point 0.2 away, 0.3
        // carries over to the following segment. Coincident points have len 0 and take the first
        // branch, so the division below never sees a zero.
        while (step > 0.0f && segment_ + 1 < path_.size()) {
            const glm::vec3 d = path_[segment_ + 1] - pos;
            const float len = glm::length(d);
            if (len <= step) {
                pos = path_[segment_ + 1];
                step -= len;
                ++segment_;
            } else {
                pos += d * (step / len);
                step = 0.0f;
            }
        }
        t.SetPosition(pos);
        // Read back from the Transform, because the next step compares against what it returns.
        written_ = t.Position();
        hasWritten_ = true;
        velocity_ = (pos - start) / dt;
        if (enableRotation && rotationSpeed > 0.0f) {
            const glm::vec3 dir = SteeringDirection();
            if (glm::dot(dir, dir) > 0.5f) {
                // A heading along y would be parallel to the usual up vector and give no valid
                // rotation, so z takes its place.
                const glm::vec3 up = std::abs(dir.y) > 0.9999f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
                const glm::quat target = glm::quatLookAtLH(dir, up);
                t.SetRotation(glm::slerp(t.Rotation(), target, std::min(1.0f, rotationSpeed * dt)));
            }
        }
    }
    // Runs for a held agent too, so one already within endReachedDistance still reports its
    // arrival.
    UpdateReached();
    if (reachedEnd_ && !reported_) {
        reported_ = true;
        return true;
    }
    return false;
}

}  // namespace engine
