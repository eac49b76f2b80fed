// The static tables. DataManager (a built-in service of the frame) reads them in
// its creation hook; this module has no components, keys or figures of its own
// yet: table checks and figures of the tables belong here.
#include "Game/Scripts/Frame/GameModule.h"

namespace {

class Datas final : public GameModule {
public:
    std::string_view Name() const override { return "Datas"; }
};

}  // namespace

GameModule& DatasModule() {
    static Datas module;
    return module;
}
