// The stored state of a fossil booth's record: its unlock, its kind and its
// bones, kept under the record's ID by the booth keys (FossilBase.h).
#include <algorithm>

#include "Game/Scripts/Datas/TableData.h"
#include "Game/Scripts/Economy/FossilBase.h"
#include "Game/Scripts/Economy/StudyManager.h"

bool FossilData::IsUnLock() const {
    return FossilBase::kFossilUnLock.Get(ID);
}

std::string FossilData::UnLockTypeName() const {
    return FossilBase::kFossilUnLockType.Get(ID);
}

int FossilData::CurBone() const {
    return FossilBase::kCurFossilBone.Get(ID);
}

void FossilData::SetCurBone(int value) const {
    FossilBase::kCurFossilBone.Set(ID, value);
}

int FossilData::MaxBone() const {
    return FossilBase::kMaxFossilBone.Get(ID);
}

bool FossilData::IsCompleted() const {
    return CurBone() >= MaxBone();
}

// m x Revenue x (CurBone / MaxBone) x (booth-revenue research value) + 500, with
// m 1.5 for a booth bought with diamonds or an ad. A booth whose model has no
// pieces needs no bones (MaxBone 0) and is complete: its share counts as whole
// instead of dividing by zero. Bones beyond the need (a model that lost pieces
// since) count as a whole share, never more.
double FossilData::TrueRevenue() const {
    const double m = EnumUnLockType == UnLockType::MONEY ? 1.0 : 1.5;
    const int max = MaxBone();
    float ratio = max > 0 ? static_cast<float>(CurBone()) / static_cast<float>(max) : 1.0f;
    ratio = std::clamp(ratio, 0.0f, 1.0f);
    return m * Revenue * static_cast<double>(ratio) * StudyManager::BuffOf(StudyID::展台收益) + 500.0;
}

void FossilData::TypeInit() {
    EnumUnLockType = engine::EnumParse<UnLockType>(UnLockTypeName()).value_or(UnLockType::MONEY);
}

void FossilData::UnLockFossil(UnLockType type) {
    if (engine::EnumDefined<UnLockType>(static_cast<int>(type))) {
        FossilBase::kFossilUnLockType.Set(ID, std::string(engine::EnumName(type)));
        EnumUnLockType = type;
    }
    FossilBase::kFossilUnLock.Set(ID, true);
}

void FossilData::InitSetMaxBone(int Num) const {
    FossilBase::kMaxFossilBone.Set(ID, Num);
}

void FossilData::ResetToInitialState() {
    FossilBase::kFossilUnLockType.Set(ID, std::string("MONEY"));
    EnumUnLockType = UnLockType::MONEY;
    FossilBase::kFossilUnLock.Set(ID, false);
    FossilBase::kCurFossilBone.Set(ID, 0);
    FossilBase::kMaxFossilBone.Set(ID, 0);
}
