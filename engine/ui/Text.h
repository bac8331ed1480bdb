#pragma once
#include <memory>
#include <string>

#include "engine/assets/FieldCodec.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextAnchor.h"
#include "engine/ui/TextGenerator.h"

namespace engine {

class Font;

// UTF-8 text in its rectangle: size in units, colour, alignment, wrapping or overflow, vertical
// truncation, and best fit (the largest size between the limits that fits the rectangle).
// Without a font it uses DejaVu Sans (bold with the Bold style). Rasterised at the screen pixel
// size, so it stays sharp under any canvas scale.
class Text : public Graphic {
    ENGINE_COMPONENT(Text, Graphic)
public:
    enum class FontStyle { Normal, Bold };
    enum class HorizontalWrapMode { Wrap, Overflow };
    enum class VerticalWrapMode { Truncate, Overflow };

    std::string text;
    std::shared_ptr<Font> font;
    FontStyle fontStyle = FontStyle::Normal;
    int fontSize = 14;
    float lineSpacing = 1;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;

    // Sets the text (for event calls from content).
    void SetText(const std::string& value) { text = value; }
    // The font drawn with: `font`, or the default for the style (may be null when none is installed).
    Font* usedFont() const;

    void Populate(UIDrawList& list) override;
    // Widest line without wrapping, and the height of the text wrapped at the current width, in units.
    float preferredWidth() const override;
    float preferredHeight() const override;
    // The size chosen by best fit at the last draw, in units (fontSize without best fit).
    int bestFitSize() const { return bestFitSize_; }
    // Lines drawn at the last draw (after wrapping and truncation).
    int drawnLineCount() const { return drawnLines_; }

private:
    TextGenerator::Settings SettingsFor(int pixelSize, const Vector2& extents) const;
    // The last layout is kept while nothing that shapes it changes (most frames).
    struct LayoutKey {
        std::string text;
        const Font* font = nullptr;
        unsigned atlas = 0;
        int fontSize = 0, minSize = 0, maxSize = 0;
        float scale = 0, lineSpacing = 0;
        Vector2 extents;
        TextAnchor alignment = TextAnchor::UpperLeft;
        bool wrap = false, truncate = false, bestFit = false;
    };
    LayoutKey key_;
    bool keyValid_ = false;
    TextGenerator generator_;
    int bestFitSize_ = 0;
    int drawnLines_ = 0;
};

template <> struct EnumNames<Text::FontStyle> {
    static std::vector<std::string> names() { return {"Normal", "Bold"}; }
};
template <> struct EnumNames<Text::HorizontalWrapMode> {
    static std::vector<std::string> names() { return {"Wrap", "Overflow"}; }
};
template <> struct EnumNames<Text::VerticalWrapMode> {
    static std::vector<std::string> names() { return {"Truncate", "Overflow"}; }
};

} // namespace engine
