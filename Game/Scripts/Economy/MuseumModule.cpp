// The fossil museum: its manager, the booths, the visitors' coins, the booth
// tips and the museum panel. The museum lives inside the map, so it starts when
// the map initialises.
#include "Game/Scripts/Economy/FossilBase.h"
#include "Game/Scripts/Economy/FossilCoin.h"
#include "Game/Scripts/Economy/FossilManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/GameModule.h"
#include "Game/Scripts/UI/UIFossil.h"
#include "Game/Scripts/World/FossilBoothTips.h"
#include "platform/core/Assets.h"

namespace {

class Museum final : public GameModule {
public:
    std::string_view Name() const override { return "Museum"; }

    void RegisterComponents() override {
        using engine::ComponentRegistry;
        ComponentRegistry::Register<FossilManager>();
        ComponentRegistry::Register<FossilBase>();
        ComponentRegistry::Register<FossilCoin>();
        ComponentRegistry::Register<FossilBoothTips>();
        ComponentRegistry::Register<UIFossil>();
    }

    void DeclareKeys(StoredKeyTable& keys) const override {
        keys.Add(FossilBase::kFossilUnLock).Add(FossilBase::kFossilUnLockType);
        keys.Add(FossilBase::kCurFossilBone).Add(FossilBase::kMaxFossilBone);
    }

    void Start(StartStage stage) override {
        if (stage == StartStage::MapInit) GameEntry::Assign<FossilManager>()->Init();
    }
};

}  // namespace

GameModule& MuseumModule() {
    static Museum module;
    return module;
}
