#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "automation/element/Element.h"
#include "f2/core/Color.h"
#include "f2/core/FrameInterfaces.h"
#include "f2/core/MVCallbackQueue.h"
#include "f2/core/MulticastFunction.h"
#include "f2/core/Signal.h"
#include "f2/core/UIInput.h"
#include "f2/core/element/StringPool.h"
#include "f2/core/element/UITypes.h"
#include "f2/core/transitions/TransitionValue.h"
#include "f2/json/JsonValue.h"
#include "mv/utils/MVGeometry.h"

namespace JSON {
class MVJSONWriter;
}

namespace F2 {

class UString;
class MVTypesettedString;
class ModelIndex;
class ModelValue;
class IAnimationGroup;
class UIGestureRecognizer;
class UIScrollInfo;
class UITooltipInfo;
class UIBoxShadow;
namespace l10n {
class FormatString;
}
namespace validation {
class IValidator;
}
namespace ui {
class AttributeValue;
}
namespace renderer {
class TextureAtlasItem;
namespace canvas {
class Canvas;
class Brush;
} // namespace canvas
} // namespace renderer

// Column-major 4x4 matrix, identity by default; the rendering pipeline fills it.
template <typename T>
struct mat4_t {
    T m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};




class UIElement;
using TransitionValue = csstransition::Value<float, UIElement>;

// The base of every visible thing: a node of the element tree with animatable geometry and
// colour, style data and event-handler lists. Frame thread only.
class UIElement : public automation::IElement {
public:
    enum StyleState : std::uint32_t {
        Hover = 1,
        Focus = 2,
        Disabled = 4,
        Checked = 8,
        Down = 16,
        Selected = 32,
        Expanded = 64,
    };
    enum ScaleCenterOverrideX : std::int32_t { ScaleCenterXNone = 0 };
    enum ScaleCenterOverrideY : std::int32_t { ScaleCenterYNone = 0, ScaleCenterYTop = 1 };
    enum FlowMode : std::int32_t {};
    enum class ElementAction : std::uint32_t {};

    // Style data, created on first write.
    struct Styling {
        std::vector<StringPool::StringRef> classes;
        UIElement* stylingParent = nullptr;
        std::uint16_t childIndex = 0xFFFF;
        std::uint16_t reversedChildIndex = 0xFFFF;
        bool hover = false, down = false, focus = false, disabled = false, checked = false, selected = false,
             expanded = false;
        bool alternateRow = false;
        bool headerRow = false;
        // The negation mark: a negation selector tested this element, so a class change restyles it.
        bool dependsOnClasses = false;
        // Set while a sibling combinator is matched, on the earlier siblings it looked at.
        bool siblingRestyle = false;
        bool separateHover = false, separateDown = false, separateFocus = false, separateDisabled = false,
             separateChecked = false, separateSelected = false, separateExpanded = false;
        bool inherit = false;
        bool restylePending = false;

        // A copy for another element: classes re-interned; expanded, the class dependency and
        // restyle pending start false; index caches start unset.
        std::unique_ptr<Styling> clone() const;
    };

    UIElement();
    ~UIElement() override;
    UIElement(const UIElement&) = delete;
    UIElement& operator=(const UIElement&) = delete;

    // ---- virtual operations, in slot order ----
    virtual void insertChild(unsigned long index, UIElement* child);
    virtual std::list<UIElement*>& getChildrenWithProxy();
    virtual void reservedHook() {}
    virtual void rebuild() {}
    virtual bool setAttributeValue(std::string_view name, std::string_view value);
    virtual std::string getAttributeValue(std::string_view name) const;
    virtual void setVerticalScrollPercent(double) {}
    virtual void setHorizontalScrollPercent(double) {}
    virtual void setText(const UString&) {}
    virtual void setTextOrLoc(const std::string&) {}
    virtual void setTextLoc(const std::string&) {}
    virtual void setFormatString(const l10n::FormatString&) {}
    virtual void setLocalizationValue(const std::string&, const ModelValue&) {}
    virtual void setLocalizationValue(unsigned long, const ModelValue&) {}
    virtual void setLocalizationCurrency(const std::string&) {}
    virtual void setDefaultBindRoleValue(std::string_view, const ModelValue&) {}
    virtual void bindElement(const ModelIndex&, bool) {}
    virtual void unbindElement() {}
    virtual std::string getText() const { return {}; }
    virtual std::string getLocalizationToken() const { return {}; }
    virtual void afterThemeApply() {}
    virtual bool copyToClipboard() const { return false; }
    virtual void pasteFromClipboard() {}
    virtual bool cutToClipboard() { return false; }
    virtual void setSelectionContainer(bool v) { m_selectionContainer = v; }
    virtual void setTextSelectable(bool v) { m_textSelectable = v; }
    virtual void setTextSelectionAll() {}
    virtual void setTextSelectionNone() {}
    virtual void stopSelectionMode() {}
    virtual bool isSelectionContainer() const { return m_selectionContainer; }
    virtual bool isTextSelectable() const { return m_textSelectable; }
    virtual bool isTextSelectionMode() const { return false; }
    virtual std::string getTextSelectionData() const { return {}; }
    virtual void setTextSelectionColor(const Color&) {}
    virtual Color getTextSelectionColor() const { return {}; }
    virtual void setTextSelectionRect(const vec2_t<float>&, const vec2_t<float>&) {}
    virtual std::shared_ptr<const validation::IValidator> getValidator() const { return {}; }
    virtual std::shared_ptr<validation::IValidator> getValidator() { return {}; }
    virtual void setValidator(std::shared_ptr<validation::IValidator>) {}
    virtual void setFlowMode(FlowMode mode);
    virtual FlowMode getFlowMode() const;
    virtual void serializeMeta(JSON::MVJSONWriter&) const {}
    virtual void renderStart(renderer::canvas::Canvas*) {}
    virtual void renderBody(renderer::canvas::Canvas*) {}
    virtual void renderBodyAfterChildren(renderer::canvas::Canvas*) {}
    virtual void renderFinish(renderer::canvas::Canvas*) {}
    virtual void renderChildren(renderer::canvas::Canvas*, bool);
    virtual void beforeUpdateLayout() {}
    virtual void afterUpdateLayout() {}
    virtual void layoutRecalculated() {}
    virtual void selfUpdate() {}
    virtual bool selfClick(float, float) { return false; }
    virtual bool selfTouchDown(float, float) { return false; }
    virtual bool selfTouchUp(float, float) { return false; }
    virtual bool selfTouchMove(float, float) { return false; }
    virtual void selfTouchLeave() {}
    virtual bool selfMouseMove(float, float) { return false; }
    virtual void selfMouseLeave() {}
    virtual bool selfMouseWheel(const vec2_t<float>&, float) { return false; }
    virtual void previewTouch(std::vector<std::pair<std::weak_ptr<UIElement*>, vec2_t<float>>>&, unsigned long,
                              UI_TOUCH_ACTION)
    {
    }
    virtual void selfHide() {}
    virtual void selfShow() {}
    virtual void selfFocus() {}
    virtual void selfUnfocus(bool) {}
    virtual bool selfKeyDown(UIInput::Key) { return false; }
    virtual bool selfKeyUp(UIInput::Key) { return false; }
    virtual void selfChar(int) {}
    virtual void selfBeforeDeleteLater() {}
    virtual void selfFontScaleChanged(float) {}
    virtual bool parentHandlesHorizontalAlignment() const { return false; }
    virtual bool parentHandlesVerticalAlignment() const { return false; }
    virtual void applyWidthFromText() {}
    virtual void applyHeightFromText() {}
    virtual void applyAutosize() {}
    virtual void applyPostAutoResize() {}
    virtual void setHotkeyContext(unsigned context) { m_hotkeyContext = context; }
    virtual unsigned getHotkeyContext() const { return m_hotkeyContext; }
    virtual UIElement* clone() const;
    virtual bool addBoundAttribute(const std::string&, const ui::AttributeValue&) { return false; }
    virtual bool verticalScrollingSupported() const { return false; }
    virtual bool horizontalScrollingSupported() const { return false; }
    virtual json::JsonValue requestAction(ElementAction, const json::JsonValue&) { return {}; }

    // ---- identity and lifetime ----
    std::uint64_t getId() const { return serial(); }
    static UIElement* findByAutotestsId(std::uint64_t id);
    const std::shared_ptr<UIElement*>& getSelfHandle() const { return m_selfHandle; }
    std::weak_ptr<UIElement*> getWeakHandle() const { return m_selfHandle; }
    bool isDeleteLaterPending() const { return m_deleteLaterPending; }
    void deleteLater();
    void eraseChildren();
    void deattach();
    void clearTouchState();
    void unfocus();
    void stopAnimations();
    std::int32_t getKind() const { return m_kind; }

    // ---- tree ----
    UIElement* getParent() const { return m_parent; }
    void setParent(UIElement* parent) { m_parent = parent; }
    UIElement* getParentWithProxy() const { return m_parent ? m_parent : m_proxyParent; }
    void setProxyParent(UIElement* proxy) { m_proxyParent = proxy; }
    UIElement* getProxyParent() const { return m_proxyParent; }
    UIElement* getRootElement();
    int getIndexInParent() const;
    void appendChild(UIElement* child);
    UIElement* getChildByName(const std::string& name);
    bool hasChild(const UIElement* e) const;

    std::size_t getChildrenCount() const { return m_children.size(); }
    bool hasChildren() const { return !m_children.empty(); }
    std::list<UIElement*> getChildren() const { return m_children; }
    UIElement* getFirstChild() const { return m_children.empty() ? nullptr : m_children.front(); }
    UIElement* getLastChild() const { return m_children.empty() ? nullptr : m_children.back(); }
    UIElement* getChild(unsigned index) const;
    UIElement* findChildByIndex(const int& index) const;
    bool childExists(const UIElement* e) const;
    UIElement* findByClass(const std::string& legacyClass);
    std::vector<UIElement*> findAllByClass(const std::string& legacyClass);
    static void findAllByClassRecursive(UIElement* element, const std::string& legacyClass,
                                        std::vector<UIElement*>& out);
    void makeChildFirst(UIElement* child);
    void makeChildLast(UIElement* child);
    void makeFirstChild();
    void makeLastChild();
    void swapChildren(unsigned a, unsigned b);
    void swapChildren(UIElement* a, UIElement* b);
    void moveChildAfter(UIElement* anchor, UIElement* child);
    void moveChildBefore(UIElement* anchor, UIElement* child);
    // The children in drawing order: list order, stably sorted by z-index when any is set.
    const std::vector<UIElement*>& renderOrder();

    // ---- visibility ----
    void setVisible(bool v);
    bool isVisible() const override { return m_visible; }
    void show() { setVisible(true); }
    void hide() { setVisible(false); }
    void propagateShow();
    void propagateHide();
    void freeze() {}
    void unfreeze() { m_frozen = false; }
    bool isFrozen() const { return m_frozen; }
    void setZIndex(std::int32_t z) { m_zIndex = z; }
    std::int32_t getZIndex() const { return m_zIndex; }

    // ---- names ----
    const StringPool::StringRef& getName() const { return m_name; }
    void setName(const std::string& name);
    void setName(const char* name);
    const StringPool::StringRef& getLegacyClassName() const { return m_legacyClassName; }
    void setLegacyClassName(const char* name);
    void setLegacyClassName(const std::string& name);

    // ---- layout marks (the layout engine consumes them) ----
    void markLayoutDirty() { m_layoutDirty = true; }
    bool isLayoutDirty() const { return m_layoutDirty; }
    void clearLayoutDirty() { m_layoutDirty = false; }

    // ---- geometry ----
    float getX() const { return m_x; }
    float getY() const { return m_y; }
    float getWidth() const { return m_width; }
    float getHeight() const { return m_height; }
    void setX(float v);
    void setY(float v);
    void setPos(const vec2_t<float>& p);
    void setXDirectly(float v);
    void setYDirectly(float v);
    void setPosDirectly(const vec2_t<float>& p);
    void setWidth(float v) { m_width = v; }
    void setHeight(float v) { m_height = v; }
    void setSize(const vec2_t<float>& s);
    void setWidthDirectly(float v);
    void setHeightDirectly(float v);
    void setSizeDirectly(const vec2_t<float>& s);
    UIAlignType getHorizontalAlignment() const;
    UIAlignType getVerticalAlignment() const;
    void setHorizontalAlignment(UIAlignType v);
    void setVerticalAlignment(UIAlignType v);
    UISizeType getHorizontalSize() const { return m_horizontalSize; }
    UISizeType getVerticalSize() const { return m_verticalSize; }
    void setHorizontalSize(UISizeType v);
    void setVerticalSize(UISizeType v);
    UIContentAlignType getContentAlignment() const { return m_contentAlignment; }
    void setContentAlignment(UIContentAlignType v);
    UIAlignType getScrollAlign() const { return m_scrollAlign; }
    void setScrollAlign(UIAlignType v);
    void setMargin(float left, float top, float right, float bottom);
    void setMargin(float all) { setMargin(all, all, all, all); }
    void setMargin(const UIMargin& m) { setMargin(m.left, m.top, m.right, m.bottom); }
    void setMarginVertical(float v);
    void setMarginHorizontal(float v);
    void setMarginLeft(float v) { m_marginLeft = v; }
    void setMarginTop(float v) { m_marginTop = v; }
    void setMarginRight(float v) { m_marginRight = v; }
    void setMarginBottom(float v) { m_marginBottom = v; }
    void setMarginDirectly(float left, float top, float right, float bottom);
    void setMarginDirectly(float all) { setMarginDirectly(all, all, all, all); }
    void setMarginDirectly(const UIMargin& m) { setMarginDirectly(m.left, m.top, m.right, m.bottom); }
    UIMargin getMargin() const { return {m_marginLeft, m_marginTop, m_marginRight, m_marginBottom}; }
    void setTextMargin(const UIMargin& m) { m_textMargin = m; }
    UIMargin getTextMargin() const { return m_textMargin; }
    void setMinWidth(float v);
    void setMinHeight(float v);
    void setMaxWidth(float v);
    void setMaxHeight(float v);
    float getMinWidth() const { return m_minWidth; }
    float getMinHeight() const { return m_minHeight; }
    float getMaxWidth() const { return m_maxWidth; }
    float getMaxHeight() const { return m_maxHeight; }
    void setPercentWidth(float p);
    void setPercentHeight(float p);
    float getPercentWidth() const { return m_percentWidth; }
    float getPercentHeight() const { return m_percentHeight; }
    void setStretchFactorWidth(float f);
    void setStretchFactorHeight(float f);
    float getStretchFactorWidth() const { return m_stretchFactorWidth; }
    float getStretchFactorHeight() const { return m_stretchFactorHeight; }
    void setScaleX(float v) { m_scaleX = v; }
    void setScaleY(float v) { m_scaleY = v; }
    void setScaleXDirectly(float v);
    void setScaleYDirectly(float v);
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    void overrideScaleCenterValueX(ScaleCenterOverrideX v) { m_scaleCenterOverrideX = v; }
    void overrideScaleCenterValueY(ScaleCenterOverrideY v) { m_scaleCenterOverrideY = v; }
    void setAngle(float a) { m_angle = a; }
    float getAngle() const { return m_angle; }
    void setAnglePitch(float p);
    float getAnglePitch() const { return m_anglePitch; }
    void setAnglePan(float p);
    float getAnglePan() const { return m_anglePan; }
    bool hasRotation() const { return m_hasRotation; }
    void setPivot(const vec2_t<float>& p);
    vec2_t<float> getPivot(const vec2_t<float>& fallback) const { return m_pivotSet ? m_pivotPoint : fallback; }
    void setCellSize(const vec2_t<float>& c);
    vec2_t<float> getCellSize() const { return m_cellSize; }
    void updateContentSize();
    float getContentWidth() const { return m_contentWidth; }
    float getContentHeight() const { return m_contentHeight; }
    bool isFullscreen() const;
    bool isPixelAlignmentExpandWidth() const;
    bool isPixelAlignmentExpandHeight() const;

    // ---- colour ----
    float getOpacity() const { return m_opacity; }
    void setOpacity(float v) { m_opacity = v; }
    float getAlpha() const { return m_alpha; }
    void setAlpha(float v) { m_alpha = v < 0 ? 0.0f : (v > 1 ? 1.0f : v); }
    void setColor(const Color& c);
    Color getColor() const;
    float getFontScale() const { return m_fontScale; }
    void setFontScale(float v) { m_fontScale = v; }

    // ---- transitions ----
    void setTransition(const std::string& text);
    void removeTransition(csstransition::ValueType type);
    bool hasTransition(csstransition::ValueType type) const;
    void finishTransition(csstransition::ValueType type);
    void cancelTransition(csstransition::ValueType type);
    signal<void(csstransition::TransitionState, float)>& getTransitionSignal(csstransition::ValueType type);
    void onTransitionChanged(csstransition::ValueType type, csstransition::TransitionState state, float value);
    void processTransitionStarted(csstransition::ValueType) {}
    void processTransitionFinished(csstransition::ValueType) {}
    void processTransitionChange(csstransition::ValueType type);
    // Advances the element's running transitions (once per frame).
    void updateAnimations();
    bool isAnimationInProgress() const { return m_animationInProgress; }
    void setAnimationInProgress(bool v) { m_animationInProgress = v; }
    void setPositionAnimationCount(int n) { m_positionAnimationCount = n; }

    // ---- classes, style state, type ----
    Styling& styling();
    const Styling* getStyling() const { return m_styling.get(); }
    void addClass(const std::string& name);
    void removeClass(const std::string& name);
    void clearClasses();
    void setClasses(const std::vector<std::string>& names);
    void setClasses(const std::string& name);
    void setClassesRestyle(const std::vector<std::string>& names);
    bool hasClass(const StringPool::StringRef& name) const;
    bool hasClass(std::string_view name) const;
    std::vector<std::string> getClasses() const;
    void addAttributeClasses(std::string_view text);
    UIElement* findByClasses(const std::string& name);
    UIElement* findByClasses(std::initializer_list<std::string> names);
    UIElement* findByClasses(const std::vector<std::string>& names);
    std::vector<UIElement*> findAllByClasses(const std::string& name);
    static void applyClassesMap(UIElement* root);
    static bool setStyleState(UIElement* element, StyleState state, bool on, bool applyNow);
    std::uint32_t getStyleState() const;
    void setHasSeparateStyleState(StyleState state);
    void setStylingParent(UIElement* parent) { styling().stylingParent = parent; }
    UIElement* getStylingParent() const;
    void setStyleSheet(std::string sheet) { m_styleSheet = std::move(sheet); }
    const std::string& getStyleSheet() const { return m_styleSheet; }
    const StringPool::StringRef& getType() const;
    bool isRestylePending() const { return m_styling && m_styling->restylePending; }

    // ---- copying, enabling, structural queries ----
    void copyFrom(const UIElement* source);
    void setEnabled(bool e);
    bool isEnabled() const { return m_enabled; }
    UIElement* getFirstElementPendingRestyle() const;
    bool matchesChildPseudoClass(int a, int b) const;
    bool matchesReversedPseudoClass(int a, int b) const;

    // ---- automation ----
    automation::IElement* parent() const override { return m_parent; }
    const std::vector<automation::IElement*>& children() const override;
    const char* legacyClassName() const override;
    const std::vector<std::string>& classList() const override;
    std::string name() const override { return m_name.str(); }
    std::string text() const override { return getText(); }
    std::string localizationToken() const override { return getLocalizationToken(); }
    Geometry geometry() const override;

    // ---- event-handler lists, in declared order ----
    multicast_function<bool(UIElement*)> m_onClick;
    multicast_function<bool(UIElement*)> m_onDoubleClick;
    multicast_function<bool(UIElement*, float, float)> m_onTouchDown;
    multicast_function<bool(UIElement*, float, float)> m_onTouchUp;
    multicast_function<bool(UIElement*, float, float)> m_onTouchMove;
    multicast_function<bool(UIElement*, float, float)> m_onTap;
    multicast_function<bool(UIElement*, float, float)> m_onMouseMove;
    multicast_function<bool(UIElement*)> m_onHidePropagation;
    multicast_function<bool(UIElement*)> m_onMouseLeave;
    multicast_function<bool(UIElement*, float, float)> m_onMouseWheel;
    multicast_function<bool(bool)> m_onClearTouchState;
    multicast_function<bool(UIElement*, float, float)> m_onDragStarted;
    multicast_function<bool(UIElement*, float, float)> m_onDragMoved;
    multicast_function<bool(UIElement*, float, float)> m_onDragEnded;
    multicast_function<void()> m_onUpdate;
    multicast_function<void()> m_onFocus;
    multicast_function<void()> m_onUnfocus;
    multicast_function<void(bool)> m_onEnabledChanged;
    multicast_function<bool(UIElement*)> m_onShow;
    multicast_function<bool(UIElement*)> m_onHide;
    multicast_function<bool(UIElement*, UIInput::Key)> m_onKeyDown;
    multicast_function<void(UIElement*)> m_destroyHandlers;

    // Created on first use; owned by the element.
    connection_manager& connections();

protected:
    std::int32_t m_kind = 0;

private:
    friend struct UIElementNotify;
    void bindTransitionValues();
    void forEachValue(csstransition::ValueType type, const std::function<void(TransitionValue&)>& f);
    void refreshRotation();
    void refreshPivot();
    void parentPositionDirty();
    bool positionBlocked(bool horizontal) const;
    bool matchesPosition(int a, int b, bool reversed) const;

    // Declared order follows the element record.
    TransitionValue m_x{0}, m_y{0}, m_width{0}, m_height{0};
    TransitionValue m_alpha{1};
    bool m_visible = true;
    bool m_enabled = true;
    bool m_frozen = false;
    bool m_touchTestFlag = false;
    UIElement* m_parent = nullptr;
    std::list<UIElement*> m_children;
    UIAlignType m_horizontalAlignment = UIAlignFixed, m_verticalAlignment = UIAlignFixed;
    UISizeType m_horizontalSize = UISizeFixed, m_verticalSize = UISizeFixed;
    UIContentAlignType m_contentAlignment = UIContentNone;
    UIAlignType m_scrollAlign = UIAlignFixed;
    float m_percentWidth = 0, m_percentHeight = 0;
    float m_stretchFactorWidth, m_stretchFactorHeight;
    float m_minWidth = 0, m_minHeight = 0;
    float m_maxWidth = 1000000, m_maxHeight = 1000000;
    UIMargin m_textMargin;
    StringPool::StringRef m_name;
    StringPool::StringRef m_legacyClassName;
    UIElement* m_proxyParent = nullptr;
    std::int32_t m_maxLines = 1;
    void* m_reservedPointer = nullptr;
    bool m_clipChildren = false;
    bool m_verticalScroll = false, m_horizontalScroll = false;
    bool m_solid = false;
    bool m_pixelAligned = true;
    bool m_textAlignmentGiven = false;
    bool m_spareFlag = false;
    float m_contentHeight = 0, m_contentWidth = 0;
    float m_scrollOffsetX = 0, m_scrollOffsetY = 0;
    std::unique_ptr<UITooltipInfo, void (*)(UITooltipInfo*)> m_tooltipInfo{nullptr, nullptr};
    std::function<void()> m_auxiliaryCallback;
    std::uint64_t m_layoutScratch = 0;
    std::unique_ptr<UIScrollInfo, void (*)(UIScrollInfo*)> m_scrollInfo{nullptr, nullptr};
    void* m_sparePointer = nullptr;
    std::function<void()> m_layoutUpdatedCallback;
    bool m_deleteLaterPending = false;
    std::unique_ptr<Styling> m_styling;
    std::vector<std::shared_ptr<UIGestureRecognizer>> m_gestureRecognizers;
    mat4_t<float> m_elementTransform, m_projectionInEffect;
    vec2_t<float> m_viewportSize;
    bool m_transformValid = false;
    std::shared_ptr<MVTypesettedString> m_renderString;
    std::shared_ptr<UIElement*> m_selfHandle;
    std::string m_effectName;
    std::int32_t m_canvasEffect = 0;
    std::int32_t m_effectParameter = -1;
    bool m_effectFlag = false;
    std::int32_t m_zIndex = 0;
    std::shared_ptr<IAnimationGroup> m_animationGroup;
    const renderer::TextureAtlasItem* m_backgroundTexture = nullptr;
    const renderer::TextureAtlasItem* m_backgroundMaskTexture = nullptr;
    std::string m_backgroundTextureName, m_backgroundMaskName;
    bool m_renderAfterChildren = false;
    std::shared_ptr<void> m_elideConnection;
    ScaleCenterOverrideX m_scaleCenterOverrideX = ScaleCenterXNone;
    ScaleCenterOverrideY m_scaleCenterOverrideY = ScaleCenterYNone;
    unsigned m_hotkeyContext = 4294967295u;
    std::vector<UIElement*> m_childrenDrawList;
    std::unique_ptr<connection_manager> m_connections;
    vec2_t<float> m_cellSize;
    vec2_t<float> m_scrollOffsetSpeed{900, 900};
    vec2_t<float> m_scrollOffsetState;
    float m_scrollSideArea = 15;
    bool m_animationInProgress = false;
    bool m_textSelectable = false, m_selectionContainer = false;
    bool m_layoutDirty = true;
    bool m_layoutInProgress = false;
    std::int32_t m_positionAnimationCount = 0;
    std::int32_t m_leftClicksCount = 0, m_rightClicksCount = 0;
    std::int64_t m_clickCountTime = 0, m_touchDownTime = 0;
    float m_bgBlurVariance = 0, m_shadowVariance = 0;
    bool m_blurBackground = false, m_showTextTooltip = false;
    bool m_layoutSuppressed = false;
    TransitionValue m_opacity{1};
    TransitionValue m_red{1}, m_green{1}, m_blue{1};
    TransitionValue m_fontScale{-20};
    TransitionValue m_marginLeft{0}, m_marginRight{0}, m_marginTop{0}, m_marginBottom{0};
    TransitionValue m_scaleX{1}, m_scaleY{1};
    TransitionValue m_pivotX{0}, m_pivotY{0};
    TransitionValue m_angle{0};
    float m_anglePan = 0, m_anglePitch = 0;
    bool m_rotatedByAngle = false, m_rotatedByPan = false, m_rotatedByPitch = false, m_hasRotation = false;
    vec2_t<float> m_pivotPoint;
    bool m_pivotSet = false;
    std::unique_ptr<std::deque<std::pair<csstransition::ValueType, signal<void(csstransition::TransitionState, float)>>>>
        m_transitionSignals;
    std::string m_styleSheet;
    mutable StringPool::StringRef m_typeName;
    // What the automation hook reads: the children and classes as plain lists.
    mutable std::vector<automation::IElement*> m_automationChildren;
    mutable std::vector<std::string> m_automationClasses;
};

UIElement& operator<<(UIElement& parent, UIElement& child);

// Queues elements for deletion at the start of a later frame.
class ElementsDeleter : public FrameCallback {
public:
    static void add(std::weak_ptr<UIElement*> handle);
    // Deletes every queued element still alive; elements queued meanwhile wait for the next call.
    void operator()() override;
    static std::size_t pendingCount();

private:
    static std::vector<std::weak_ptr<UIElement*>>& elementsToDelete();
};

// The live element a weak handle denotes, or null once it is gone.
UIElement* tryLockAlivePtr(const std::weak_ptr<UIElement*>& handle);

// The registry of live elements, answered by id (the never-reused serial).
class ElementLookupCache {
public:
    static ElementLookupCache& instance();
    void registerElement(UIElement* element);
    void unregisterElement(UIElement* element);
    bool isCached(std::uint64_t id) const;
    UIElement* find(std::uint64_t id) const;
};

} // namespace F2
