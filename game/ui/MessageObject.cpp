/*
 * Fills in one notification and counts down its life. Init picks the icon and lifetime by message
 * type, and ChangeTime takes elapsed time off what is left. Showing, hiding and destroying the
 * object are left to the caller.
 */
#include "game/ui/MessageObject.h"

#include "engine/core/TypeBuilder.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

ENGINE_REGISTER(MessageObject) {
    t.Field("messageText", &MessageObject::messageText);
    t.Field("messageIcon", &MessageObject::messageIcon);
    t.Field("criticalSprite", &MessageObject::criticalSprite);
    t.Field("criticalMsgTime", &MessageObject::criticalMsgTime);
    t.Field("partDisassembleSprite", &MessageObject::partDisassembleSprite);
    t.Field("partDisassembleTime", &MessageObject::partDisassembleTime);
    t.Field("damagedSprite", &MessageObject::damagedSprite);
    t.Field("damagedMsgTime", &MessageObject::damagedMsgTime);
    t.Field("infoMsgSprite", &MessageObject::infoMsgSprite);
    t.Field("infoMsgTime", &MessageObject::infoMsgTime);
    t.Field("TimeToDisapear", &MessageObject::TimeToDisapear);
}

void MessageObject::Init(const std::string& msgTxt, int msgType) {
    if (engine::Text* t = messageText.get()) t->SetText(msgTxt);
    std::shared_ptr<engine::Sprite> icon;
    float life = 0;
    // The case numbers follow MessagesManager::MessageType, where Damaged is 1 and PartDisassemble
    // is 2; renumbering that enum means changing them too.
    switch (msgType) {
    case 0: icon = criticalSprite; life = criticalMsgTime; break;
    case 1: icon = damagedSprite; life = damagedMsgTime; break;
    case 2: icon = partDisassembleSprite; life = partDisassembleTime; break;
    default: icon = infoMsgSprite; life = infoMsgTime; break;
    }
    // A type with no sprite set clears the icon instead of leaving the template's picture.
    if (engine::Image* i = messageIcon.get()) i->sprite = icon;
    TimeToDisapear = life;
}

float MessageObject::ChangeTime(float time) {
    // Not clamped at zero: 0.1 left minus 0.25 returns -0.15, and MessagesManager takes a negative
    // result as expired.
    TimeToDisapear -= time;
    return TimeToDisapear;
}
