#pragma once

// Mission-specific behaviour a mission template may carry on one of its components: told when
// the mission is prepared, when it starts and when its run ends.
class IMissionHelper {
public:
    virtual ~IMissionHelper() = default;
    virtual void PrepareMission() = 0;
    virtual void StartMission() = 0;
    virtual void EndMission() = 0;
};
