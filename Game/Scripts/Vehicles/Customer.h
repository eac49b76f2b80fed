#pragma once
// A museum visitor, pooled under the name "Customer".
//
// Taken from the pool it appears at one of the two visitor spawn points
// ("顾客生成点1", "顾客生成点2"; a bus visitor is moved to the bus's drop-off
// point right afterwards), wears one of its looks at random and runs the tree
// "顾客": it takes the booths unlocked at that moment, walks to a viewing
// point of each in turn, looks for two seconds, drops a coin worth the
// booth's revenue, and finally walks back to a spawn point and returns to its
// pool.
#include <functional>
#include <vector>

#include "Game/Scripts/Vehicles/AIComponent.h"
#include "platform/bt/BehaviorTree.h"

class FossilBase;
class PointNode;

class Customer : public AIComponent {
    ENGINE_COMPONENT(Customer)

    engine::Ref<PointNode> ta;                         // destination of the current move
    bool IsBusSpecial = false;                         // came by the sightseeing bus
    std::vector<engine::Ref<FossilBase>> FossilBooth;  // booths still to visit, in order
    // The looks: the children of the child "Skins" (inactive ones included);
    // one shows at a time.
    std::vector<engine::Ref<engine::GameObject>> skins;

    void Reflect(engine::Fields& f) override { AIComponent::Reflect(f); }
    void DoEvent(EventID eventID, const EventArgs& param) override { (void)eventID, (void)param; }
    void OnCreate(const std::string& poolName) override;
    void OnRecycle() override;

    // One visit of the first booth of FossilBooth: the head tip's bar fills
    // over 2 s, then a coin drops and `action` runs.
    void VisitBooth(std::function<void()> action);
    // Puts the visitor at a way point at once.
    void PlaceAt(PointNode* point);

    // Visits finished by this visitor since it was taken from the pool.
    int Visits() const { return m_Visits; }

private:
    engine::Ref<engine::BehaviorTreeRunner> _behavior;
    int m_Visits = 0;
    unsigned m_Run = 0;  // counts takes, so a late callback of an old visit does nothing
};

// The visitor's look for the bonus-coin draw: a whole number a drawn from
// 0..100 gives the bonus coin when trunc(chance x 100) >= a.
bool IsBonusCoin(double chance, int draw);
