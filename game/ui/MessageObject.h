#pragma once
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
class Image;
class Sprite;
}

// One on-screen notification: its text, an icon by kind and how long it stays.
class MessageObject : public engine::Behaviour {
    ENGINE_COMPONENT(MessageObject, engine::Behaviour)
public:
    engine::Ref<engine::Text> messageText;
    engine::Ref<engine::Image> messageIcon;
    std::shared_ptr<engine::Sprite> criticalSprite;
    float criticalMsgTime = 3;
    std::shared_ptr<engine::Sprite> partDisassembleSprite;
    float partDisassembleTime = 1.5f;
    std::shared_ptr<engine::Sprite> damagedSprite;
    float damagedMsgTime = 2;
    std::shared_ptr<engine::Sprite> infoMsgSprite;
    float infoMsgTime = 1;
    // Seconds left on screen.
    float TimeToDisapear = 1.5f;

    // Sets the text, and by type (MessagesManager::MessageType; any other value counts as Info)
    // the icon and the lifetime.
    void Init(const std::string& msgTxt, int msgType);
    // Lowers TimeToDisapear by `time` seconds and returns what is left.
    float ChangeTime(float time);
};
