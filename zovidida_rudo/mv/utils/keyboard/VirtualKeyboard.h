#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "f2/core/Color.h"
#include "f2/renderer/Canvas.h"
#include "mv/utils/MVGeometry.h"
#include "mv/utils/keyboard/VirtualKeyboardDefines.h"

namespace F2 {

struct ZrThemeData;

// The model and painter of the on-screen keyboard: rows of keys with per-mode labels and
// events, layout into a rectangle, hover and click handling, shift and mode state, colour
// fades, and drawing on a canvas. The hosting element turns the recorded events into input.
//
// Threads: the frame thread only.
class VirtualKeyboard {
public:
    // A colour cell: shared, so copies of a key show and animate the same colours.
    using ColorCell = std::shared_ptr<Color>;

    enum ButtonStatus : std::uint32_t {
        Normal = 0,
        Disabled = 1,
        Hovered = 2,
        Pressed = 3,
    };

    enum KeyAction : std::uint32_t {
        Input = 0,      // records its events
        ModeSwitch = 1, // toggles the keyboard mode
        Shift = 2,      // toggles shift
        Command = 3,    // records its events ignoring shift; the host hides the keyboard after it
    };

    // What click returns when no enabled key is under the point.
    static constexpr std::uint32_t NoKey = std::numeric_limits<std::uint32_t>::max();

    struct ButtonCaseEvent {
        ButtonCaseEvent(std::uint32_t keyCode, std::uint32_t codePoint) : key(keyCode), character(codePoint) {}

        std::uint32_t key = 0;       // UIInput::Key, 0 for none
        std::uint32_t character = 0; // code point, 0 for none

        friend bool operator==(const ButtonCaseEvent&, const ButtonCaseEvent&) = default;
    };

    struct ButtonMode {
        std::string label;
        std::string shiftLabel;
        std::vector<ButtonCaseEvent> events;
        std::vector<ButtonCaseEvent> shiftEvents;
    };

    struct ButtonRenderPosition {
        vec2_t<float> labelPosition;
        vec2_t<float> shiftLabelPosition;
        const renderer::TextureAtlasItem* labelTexture = nullptr;
        const renderer::TextureAtlasItem* shiftLabelTexture = nullptr;
        float labelTextureScale = 1.0f;
        float shiftLabelTextureScale = 1.0f;
    };

    // One of a key's four colours: a theme base colour scaled per keyboard style.
    struct ColorType {
        ColorType();

        ColorCell color;
        std::uint32_t paletteIndex = 0; // 0 button row, 1 accent row, 2 white row
        std::unordered_map<std::string, float> rgbMultipliers;
        std::unordered_map<std::string, float> alphaMultipliers;
    };

    // A key's fill or label colour: one colour per status and the fade between them.
    struct ColorStatus {
        ColorStatus();

        // Fades from the colour shown to the colour of status.
        void startColorProgress(const ButtonStatus& status);
        void updateProgress(float delta);

        std::array<ColorType, 4> colors;
        ColorCell current;
        ColorCell from;
        ColorCell to;
        float progress = -1.0f; // -1: no fade started
    };

    struct Button {
        std::unordered_map<std::uint32_t, ButtonMode> modes;
        std::uint32_t mode = 0;
        std::uint32_t targetMode = 0;
        float width = 0;
        float marginLeft = 0;
        float marginRight = 0;
        float textPaddingLeft = 0;
        float textPaddingRight = 0;
        float textOffsetY = 0;
        float fontSize = 0; // negative: a height in pixels
        float cornerRadiusX = 0;
        float cornerRadiusY = 0;
        bool enabled = true;
        KeyAction action = Input;
        ColorStatus background;
        ColorStatus foreground;
        bool shiftActive = false;
        rect_t<float> rect{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
        std::unordered_map<std::uint32_t, ButtonRenderPosition> renderPositions;
        ButtonStatus status = Normal;
    };

    struct Row {
        std::vector<Button> buttons;
        float height = 0;
        float marginTop = 0;
        float marginBottom = 0;
    };

    VirtualKeyboard();
    ~VirtualKeyboard();

    // Lays the keys out for the available size; false (layout untouched) without a font,
    // for a non-positive size or without rows.
    bool make(float width, float height);
    bool makeRows(float width, float height);
    void alignRowsAtCenter();
    void fitIntoRect(float width, float height);

    // Advances fades and hover states; once per frame, pointer in pad coordinates.
    void update(const vec2_t<float>& pointer);
    // The clicked key's action, or NoKey.
    std::uint32_t click(const vec2_t<float>& point);
    void setMode(std::uint32_t mode);
    void setShiftModificator(bool on);
    void render(renderer::Canvas* canvas) const;

    const std::vector<ButtonCaseEvent>& getLastKeysSequence() const { return lastKeysSequence; }
    void resetLastKeysSequence() { lastKeysSequence.clear(); }

    bool isButtonEnabled(const Button& button) const;
    Button* getButtonByIndex(std::uint32_t index);
    Button* getButtonInRow(std::uint32_t row, std::uint32_t index);

    float getRowWidth(const Row& row) const;
    float getMaxRowWidth() const;
    float getRowsHeight() const;

    void clear() { rows.clear(); }

    float getColorChangeSpeed() const { return colorChangeSpeed; }
    void setColorChangeSpeed(float speed) { colorChangeSpeed = speed; }
    float getScale() const { return scale; }
    float getRectWidth() const { return rectWidth; }
    float getRectHeight() const { return rectHeight; }
    std::vector<Row>& getButtonRows() { return rows; }
    const std::vector<Row>& getButtonRows() const { return rows; }
    const ColorCell& getPadColor() const { return padColor; }
    bool isAlwaysFullscreenWidth() const { return alwaysFullscreenWidth; }
    bool isStickySide() const { return stickySide; }

    // Recolours every key and the pad from the theme; nothing for a null theme.
    void applyStyle(const ZrThemeData* theme);

    void startColorProgress(Button& button, ButtonStatus status);
    void startColorProgress(Button& button, ButtonStatus from, ButtonStatus to);
    void updateColorProgress(Button& button, float dt);
    void updateButtonHovered(Button& button, const vec2_t<float>& pointer);

    // Settings written by the pad factories.
    float colorChangeSpeed = 0;
    float scale = 1;
    float rectWidth = 0;
    float rectHeight = 0;
    float paddingLeft = 0;
    float paddingRight = 0;
    float paddingTop = 0;
    float paddingBottom = 0;
    ColorCell padColor;
    std::vector<Row> rows;
    std::chrono::steady_clock::time_point lastUpdateTime{};
    std::vector<ButtonCaseEvent> lastKeysSequence;
    bool fixedRowHeight = false;
    bool shiftModificator = false;
    bool alwaysFullscreenWidth = true;
    bool stickySide = false;
};

} // namespace F2
