#pragma once
// Research.
// The service exists from start-up; its behaviour arrives with its module.

class StudyManager {
public:
    void Init() {}
};
