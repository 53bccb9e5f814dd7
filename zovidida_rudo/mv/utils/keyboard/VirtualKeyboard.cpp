#include "mv/utils/keyboard/VirtualKeyboard.h"

#include <algorithm>
#include <cmath>

#include "mv/utils/keyboard/VirtualKeyboardEnvironment.h"
#include "mv/utils/log/Logger.h"
#include "mv/utils/unicode/UString.h"

namespace F2 {

namespace {

const char* const FONT_NAME = "default";
// Labels are measured with the font at this size; their own size is a pixel height.
constexpr std::uint32_t FONT_SIZE = 64;
constexpr float DEFAULT_ROW_HEIGHT = 35.0f;
constexpr float MAX_PORTRAIT_ROW_HEIGHT = 85.0f;

std::shared_ptr<MVFont> keyboardFont(const IVirtualKeyboardEnvironment* environment)
{
    return environment != nullptr ? environment->getFont(FONT_NAME, FONT_SIZE) : nullptr;
}

// The label box of a key, in unscaled pad coordinates.
struct LabelBox {
    float left = 0;      // ox
    float top = 0;       // oy
    float halfWidth = 0; // hw
    float halfHeight = 0;
    float height = 0;    // h
    float textTop = 0;   // ty
};

void layOutLabel(const IVirtualKeyboardEnvironment& environment, MVFont& font, const LabelBox& box,
                 float fontSize, const std::string& label, vec2_t<float>& position,
                 const renderer::TextureAtlasItem*& texture, float& textureScale)
{
    texture = label.find(VirtualKeyboardDefines::KEYBOARD_TEXTURE_KEY) != std::string::npos
                  ? environment.getTexture(label)
                  : nullptr;
    if (texture != nullptr) {
        const float innerWidth = box.halfWidth * 2.0f;
        const float tw = texture->width;
        const float th = texture->height;
        float s = 1.0f;
        if (innerWidth > 0 && box.height > 0 && tw != 0 && th != 0)
            s = tw / th > innerWidth / box.height ? innerWidth / tw : box.height / th;
        position = {box.halfWidth - tw * s * 0.5f + box.left, box.halfHeight - th * s * 0.5f + box.top};
        textureScale = s;
        return;
    }
    const float lineWidth = font.getLineWidth(UString(label), fontSize);
    position = {box.halfWidth - lineWidth * 0.5f + box.left, box.textTop};
}

void shiftLabelsX(VirtualKeyboard::Button& button, float dx)
{
    for (auto& [mode, position] : button.renderPositions) {
        position.labelPosition.x += dx;
        position.shiftLabelPosition.x += dx;
    }
}

} // namespace

VirtualKeyboard::VirtualKeyboard() : padColor(std::make_shared<Color>()) {}

VirtualKeyboard::~VirtualKeyboard() = default;

bool VirtualKeyboard::make(float width, float height)
{
    const bool made = makeRows(width, height);
    if (made) {
        alignRowsAtCenter();
        fitIntoRect(width, height);
    }
    return made;
}

bool VirtualKeyboard::makeRows(float width, float height)
{
    const auto environment = GetVirtualKeyboardEnvironment();
    const auto font = keyboardFont(environment.get());
    if (!font) {
        GetLogger()->error("Unable to get font for VirtualKeyboard!");
        return false;
    }
    if (width <= 0 || height <= 0 || rows.empty())
        return false;

    float rowHeight = DEFAULT_ROW_HEIGHT;
    if (!fixedRowHeight) {
        if (environment->isPortraitLayout()) {
            float widest = 0;
            for (const Row& row : rows) {
                float rowWidth = 0;
                for (const Button& button : row.buttons)
                    rowWidth += button.width + button.marginLeft + button.marginRight;
                widest = std::max(widest, rowWidth);
            }
            const float rowCount = static_cast<float>(rows.size());
            rowHeight = std::min(MAX_PORTRAIT_ROW_HEIGHT, (widest / width) * (height / rowCount) * 0.875f);
        }
        if (rows.size() > 1) {
            for (std::size_t i = 0; i + 1 < rows.size(); ++i)
                rows[i].marginBottom = 3.0f * rowHeight / DEFAULT_ROW_HEIGHT;
        }
    }

    float y = paddingTop;
    for (Row& row : rows) {
        row.height = rowHeight;
        y += row.marginTop;
        float x = paddingLeft;
        for (Button& button : row.buttons) {
            button.rect = {x + button.marginLeft, y, x + button.marginLeft + button.width, y + rowHeight};

            LabelBox box;
            box.left = button.rect.left + button.textPaddingLeft;
            box.top = y + button.textOffsetY;
            box.halfWidth = (button.rect.right - button.rect.left - button.textPaddingLeft - button.textPaddingRight) * 0.5f;
            box.halfHeight = rowHeight * 0.5f;
            box.height = rowHeight;
            box.textTop = box.halfHeight - static_cast<float>(font->getPixelHeightForScale(button.fontSize)) * 0.5f + box.top;

            for (const auto& [modeNumber, mode] : button.modes) {
                ButtonRenderPosition& position = button.renderPositions[modeNumber];
                layOutLabel(*environment, *font, box, button.fontSize, mode.label, position.labelPosition,
                            position.labelTexture, position.labelTextureScale);
                layOutLabel(*environment, *font, box, button.fontSize, mode.shiftLabel, position.shiftLabelPosition,
                            position.shiftLabelTexture, position.shiftLabelTextureScale);
            }
            x = button.rect.right + button.marginRight;
        }
        y += rowHeight + row.marginBottom;
    }
    return true;
}

void VirtualKeyboard::alignRowsAtCenter()
{
    const float widest = getMaxRowWidth();
    for (Row& row : rows) {
        if (row.buttons.empty())
            continue;
        const float dx = (widest - getRowWidth(row)) * 0.5f;
        for (Button& button : row.buttons) {
            button.rect.left += dx;
            button.rect.right += dx;
            shiftLabelsX(button, dx);
        }
    }
}

void VirtualKeyboard::fitIntoRect(float width, float height)
{
    if (width <= 0 || height <= 0)
        return;
    const float contentWidth = paddingLeft + getMaxRowWidth() + paddingRight;
    if (contentWidth <= 0)
        return;
    const float contentHeight = getRowsHeight() + paddingTop + paddingBottom;
    if (contentHeight <= 0)
        return;

    scale = height / contentHeight > width / contentWidth ? width / contentWidth : height / contentHeight;
    rectWidth = contentWidth * scale;
    rectHeight = contentHeight * scale;

    const auto scaled = [this](float value) { return std::round(value * scale); };
    for (Row& row : rows) {
        for (Button& button : row.buttons) {
            button.rect = {scaled(button.rect.left), scaled(button.rect.top), scaled(button.rect.right),
                           scaled(button.rect.bottom)};
            for (auto& [mode, position] : button.renderPositions) {
                position.labelPosition = {scaled(position.labelPosition.x), scaled(position.labelPosition.y)};
                position.shiftLabelPosition = {scaled(position.shiftLabelPosition.x),
                                               scaled(position.shiftLabelPosition.y)};
            }
        }
    }
}

float VirtualKeyboard::getRowWidth(const Row& row) const
{
    if (row.buttons.empty())
        return 0;
    float width = -paddingLeft;
    for (const Button& button : row.buttons)
        width = std::max(button.rect.right + button.marginRight, width) - paddingLeft;
    return width;
}

float VirtualKeyboard::getMaxRowWidth() const
{
    float widest = -paddingLeft;
    for (const Row& row : rows)
        widest = std::max(widest, getRowWidth(row));
    return widest;
}

float VirtualKeyboard::getRowsHeight() const
{
    float height = 0;
    for (const Row& row : rows)
        height += row.marginTop + row.height + row.marginBottom;
    return height;
}

void VirtualKeyboard::update(const vec2_t<float>& pointer)
{
    if (rectWidth == 0 || rectHeight == 0)
        return;
    const auto now = std::chrono::steady_clock::now();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - lastUpdateTime);
    const float dt = static_cast<float>(elapsed.count()) / 1000.0f;

    for (Row& row : rows) {
        for (Button& button : row.buttons) {
            updateColorProgress(button, dt);
            if (!isButtonEnabled(button))
                startColorProgress(button, Disabled);
            else if (!button.shiftActive)
                startColorProgress(button, button.rect.contains(pointer) ? Hovered : Normal);
        }
    }
    lastUpdateTime = now;
}

std::uint32_t VirtualKeyboard::click(const vec2_t<float>& point)
{
    lastKeysSequence.clear();

    Button* hit = nullptr;
    for (Row& row : rows) {
        for (Button& button : row.buttons) {
            if (isButtonEnabled(button) && button.rect.contains(point)) {
                hit = &button;
                break;
            }
        }
        if (hit != nullptr)
            break;
    }
    if (hit == nullptr)
        return NoKey;

    Button& button = *hit;
    startColorProgress(button, Pressed, Normal);
    const ButtonMode& mode = button.modes.at(button.mode);
    switch (button.action) {
    case Input:
        lastKeysSequence = shiftModificator && !mode.shiftEvents.empty() ? mode.shiftEvents : mode.events;
        break;
    case ModeSwitch: {
        const std::uint32_t newMode = button.mode == button.targetMode ? VirtualKeyboardDefines::DEFAULT_BUTTON_MODE
                                                                       : button.targetMode;
        setMode(newMode);
        for (Row& row : rows) {
            for (Button& key : row.buttons) {
                if (key.enabled && key.action == Shift) {
                    key.shiftActive = false;
                    startColorProgress(key, Normal);
                }
            }
        }
        shiftModificator = false;
        break;
    }
    case Shift:
        setShiftModificator(!shiftModificator);
        break;
    case Command:
        lastKeysSequence = mode.events;
        break;
    }
    return button.action;
}

void VirtualKeyboard::setMode(std::uint32_t mode)
{
    // The enabled flag, not isButtonEnabled: a key absent from one mode must still follow
    // the keyboard back to the modes it has.
    for (Row& row : rows) {
        for (Button& button : row.buttons) {
            if (button.enabled)
                button.mode = mode;
        }
    }
}

void VirtualKeyboard::setShiftModificator(bool on)
{
    for (Row& row : rows) {
        for (Button& button : row.buttons) {
            if (!button.enabled || button.action != Shift)
                continue;
            button.shiftActive = on;
            if (on)
                startColorProgress(button, Pressed, Pressed);
            else
                startColorProgress(button, Normal);
        }
    }
    shiftModificator = on;
}

void VirtualKeyboard::render(renderer::Canvas* canvas) const
{
    const auto environment = GetVirtualKeyboardEnvironment();
    if (canvas == nullptr || !keyboardFont(environment.get()) || rectWidth == 0 || rectHeight == 0)
        return;

    for (const Row& row : rows) {
        for (const Button& button : row.buttons) {
            const float rx = std::round(scale * button.cornerRadiusX);
            const float ry = std::round(scale * button.cornerRadiusY);
            const auto drawBackground = [&] {
                canvas->beginPath();
                canvas->setBrush(renderer::Brush::solid(*button.background.current));
                canvas->roundRectangle(button.rect, rx, ry);
                canvas->endPath();
            };
            if (!isButtonEnabled(button)) {
                drawBackground();
                continue;
            }

            const std::uint32_t drawnMode = button.mode < button.modes.size() ? button.mode : 0;
            const auto modeIt = button.modes.find(drawnMode);
            const auto positionIt = button.renderPositions.find(drawnMode);
            if (modeIt == button.modes.end() || positionIt == button.renderPositions.end())
                continue;
            drawBackground();

            const float size = std::round(button.fontSize * scale);
            canvas->setBrush(renderer::Brush::solid(*button.foreground.current));

            const ButtonMode& mode = modeIt->second;
            const ButtonRenderPosition& position = positionIt->second;
            const bool shifted = shiftModificator && !mode.shiftLabel.empty();
            const std::string& label = shifted ? mode.shiftLabel : mode.label;
            const vec2_t<float>& at = shifted ? position.shiftLabelPosition : position.labelPosition;
            const renderer::TextureAtlasItem* texture = shifted ? position.shiftLabelTexture : position.labelTexture;
            if (texture != nullptr) {
                const float textureScale = shifted ? position.shiftLabelTextureScale : position.labelTextureScale;
                canvas->save();
                canvas->setEffect(renderer::canvas::CanvasEffect::ColorMask);
                canvas->drawSprite(texture, {at.x, at.y, at.x + texture->width * textureScale * scale,
                                             at.y + texture->height * textureScale * scale});
                canvas->restore();
            } else {
                canvas->drawText(label, at, size, FONT_NAME);
            }
        }
    }
}

bool VirtualKeyboard::isButtonEnabled(const Button& button) const
{
    return button.enabled && button.modes.contains(button.mode) && button.renderPositions.contains(button.mode);
}

VirtualKeyboard::Button* VirtualKeyboard::getButtonByIndex(std::uint32_t index)
{
    std::size_t count = 0;
    for (Row& row : rows) {
        if (index - count < row.buttons.size())
            return &row.buttons[index - count];
        count += row.buttons.size();
    }
    GetLogger()->error("No button with index: {}! Max count: {}", index, count);
    return nullptr;
}

VirtualKeyboard::Button* VirtualKeyboard::getButtonInRow(std::uint32_t row, std::uint32_t index)
{
    if (row >= rows.size()) {
        GetLogger()->error("No row with index: {}! Rows count: {}", row, rows.size());
        return nullptr;
    }
    std::vector<Button>& buttons = rows[row].buttons;
    if (index >= buttons.size()) {
        GetLogger()->error("No button with index: {}! Buttons count: {} in row: {}", index, buttons.size(), row);
        return nullptr;
    }
    return &buttons[index];
}

} // namespace F2
