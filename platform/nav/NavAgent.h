#pragma once
// A path-following agent: give it a destination and it searches a path on the
// graphs of its mask and follows it in the fixed step, moving its object's
// Transform at maxSpeed along straight segments (a linear follower) and
// turning to face along the path.
//
//   agent->maxSpeed = 4;
//   agent->graphMask = GraphBit(2);
//   agent->SetDestination(target);   // searches now, moves from the next fixed step
//   ... NavSystem's arrival report, or agent->ReachedEndOfPath()
//
// - canMove false holds the agent where it is (path kept); true lets it go on.
// - The follower can be switched off (the agent stops touching the Transform,
//   so tweens or code may move it) and on again, which re-plans from wherever
//   the object now stands to the same destination.
// - Teleport(p) places the object and drops the path; SearchPath() or a new
//   destination plans again.
// - If something else moves the object while the agent follows a path, the
//   agent re-plans from the new place at its next move instead of snapping
//   back onto the old path.
// - Reaching the end: ReachedEndOfPath() is true once the agent is within
//   endReachedDistance of the path's end (it still moves on to the exact end
//   while it may move). The system reports each arrival once per destination
//   (SetDestination or Teleport start a new one; re-plans do not).
// - rotationSpeed is a turning rate: each step the rotation moves
//   min(1, rotationSpeed x dt) of the way to the heading. 0 leaves the
//   rotation alone, as does enableRotation false.
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/Scene.h"
#include "platform/nav/NavGraph.h"

namespace engine {

class NavAgent : public Component {
    ENGINE_COMPONENT(NavAgent)

    float maxSpeed = 5.0f;
    float endReachedDistance = 0.2f;
    float rotationSpeed = 10.0f;
    bool enableRotation = true;
    bool canMove = true;
    int graphMask = kAllGraphs;
    // Straighten the path where the start or end lies beside its first or last
    // edge (see NavSystem::FindPath trimEnds).
    bool funnel = false;

    void Reflect(Fields& f) override;

    // Sets the destination and searches a path to it at once.
    void SetDestination(const glm::vec3& target);
    const glm::vec3& Destination() const { return destination_; }
    bool HasDestination() const { return hasDestination_; }
    // Searches again from the current position to the destination. False (the
    // agent then has no path) when there is no destination or no route at all.
    bool SearchPath();
    // Places the object at `position` and drops the path.
    void Teleport(const glm::vec3& position);

    // The linear follower. Switching it on re-plans.
    void SetFollowerEnabled(bool enabled);
    bool FollowerEnabled() const { return follower_; }

    bool HasPath() const { return !path_.empty(); }
    bool PathPartial() const { return partial_; }
    const std::vector<glm::vec3>& PathPoints() const { return path_; }
    bool ReachedEndOfPath() const { return reachedEnd_; }
    // Reached the end of a path that leads to the destination itself.
    bool ReachedDestination() const { return reachedEnd_ && !partial_; }
    // Along the path from the current position to its end; 0 without a path.
    float RemainingDistance() const;
    // World velocity over the last fixed step (zero when it did not move).
    glm::vec3 Velocity() const { return velocity_; }
    // Unit direction along the path at the agent (zero without a path).
    glm::vec3 SteeringDirection() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavSystem;
    // One fixed step of dt seconds; true when the agent reached the end of its
    // path for the first time for its destination.
    bool Step(float dt);
    void SetPath(std::vector<glm::vec3> points, bool partial);
    void UpdateReached();

    glm::vec3 destination_{0.0f};
    bool hasDestination_ = false;
    bool follower_ = true;
    std::vector<glm::vec3> path_;
    std::vector<float> suffix_;  // path length from point i to the end
    size_t segment_ = 0;         // heading for path_[segment_ + 1]
    bool partial_ = false;
    bool reachedEnd_ = false;
    bool reported_ = false;  // this destination's arrival was reported
    glm::vec3 velocity_{0.0f};
    glm::vec3 written_{0.0f};  // where the agent last put the object
    bool hasWritten_ = false;
};

}  // namespace engine
