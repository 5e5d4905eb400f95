#pragma once
// The base of every window of the program: the application window, forms, dialogs and the
// controls on them. Properties set before show are applied when the window is shown.
//
// Ownership: a window object belongs to its Qt widget. It is made with new, and from its
// construction on the widget owns it: when the widget goes (closed with WA_DeleteOnClose, or
// destroyed with its parent) the destroy listeners run and the window object is deleted. Nothing
// deletes a window object itself; to end a window, close it or delete its widget.

#include "platform/ui/dialogUnits.h"
#include "platform/ui/events.h"

#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

class QMdiArea;

namespace platform {

// Window-state flags, given as numbers. show clears `invisible`; `clipChildren` has no visible
// effect here (Qt always clips children) and stays set while the window is open.
namespace windowState {
constexpr int invisible = 17;
constexpr int clipChildren = 18;
} // namespace windowState

enum class frameButton { closebutton, maximizebutton, minimizebutton };

// The frame decoration: a title bar with the listed buttons, or no title bar.
struct frameDecoration {
    bool hasTitlebar = true;
    std::vector<frameButton> buttons{frameButton::closebutton};
};
inline frameDecoration titlebar(std::vector<frameButton> buttons) {
    return {true, std::move(buttons)};
}
inline frameDecoration nodecoration() {
    return {false, {}};
}

enum class border { sizeborder, thinborder, noborder };

class window;
namespace detail {
class windowLink;
}

class window {
public:
    window(const window&) = delete;
    window& operator=(const window&) = delete;
    virtual ~window();

    // The window in which this one stands, or none.
    window* getParent() const { return parent_; }
    // The Qt widget of the window: what other code (toolbars, tests) attaches to.
    QWidget* getVpiWindow() const { return widget_; }

    // Title of a window, caption of a button.
    void setText(const QString& text);
    QString getText() const { return text_; }

    // The font of the window, from which its dialog units follow; controls draw in it.
    void setFont(const QFont& font);
    QFont getFont() const { return widget_->font(); }
    dialogUnits units() const { return dialogUnits::of(widget_->font()); }

    // The client rectangle in this window's dialog units, relative to the top-left corner of
    // the parent's client area (the screen for a window without parent).
    void setRect(const rct& r);
    rct getRect() const;

    void setState(const std::vector<int>& flags);
    std::vector<int> getState() const { return state_; }
    void setDecoration(const frameDecoration& decoration);
    frameDecoration getDecoration() const { return decoration_; }
    void setBorder(border b);
    border getBorder() const { return border_; }

    bool isShown() const { return shown_; }
    // Creates the window on screen with its controls and runs the show listeners.
    virtual void show();
    // Asks the window to close, as its title bar's close button does.
    virtual void close();

    // Where MDI children of this window open; none unless the window has an MDI area.
    virtual QMdiArea* mdiArea() const { return nullptr; }
    // The widget in which controls stand and to which MDI children's rectangles are relative.
    virtual QWidget* clientWidget() const { return widget_; }
    // The top-left corner of the client area on screen: the rectangles of the windows of their
    // own that this window parents (dialogs) are relative to it.
    virtual QPoint clientOrigin() const;

    // Listeners: show (source, creation data), size (source), destroy (source).
    using showListener = std::function<void(window*, std::intptr_t)>;
    using sizeListener = std::function<void(window*)>;
    using destroyListener = std::function<void(window*)>;
    void addShowListener(showListener l) { showListeners_.add(std::move(l)); }
    void addSizeListener(sizeListener l) { sizeListeners_.add(std::move(l)); }
    void addDestroyListener(destroyListener l) { destroyListeners_.add(std::move(l)); }

protected:
    // Hands this object to the widget, which deletes it when it goes.
    window(window* parent, QWidget* widget);

    // The rectangle set by setRect, in pixels: relative to the parent's client widget inside
    // the parent, on screen from the parent's client origin for a window of its own.
    QRect pixelRect() const;
    bool hasRect() const { return hasRect_; }
    // Qt window flags for the decoration and border (for a top-level or MDI child frame).
    Qt::WindowFlags frameFlags() const;
    // Places every control of this window again (after a font change, before show).
    void placeControls();
    // Marks the window shown (clears `invisible`) and runs the show listeners.
    void shown();

    // Shows the text where this kind of window shows it: the title by default.
    virtual void applyText();
    // Places the window again after setRect on a window that is shown.
    virtual void applyRect() {}
    // The widget that carries the frame (title bar, border) of the window.
    virtual QWidget* frameWidget() const { return widget_; }

private:
    friend class detail::windowLink;
    void widgetResized();
    void widgetDestroyed();

    window* parent_;
    QWidget* widget_;
    detail::windowLink* link_;
    QString text_;
    rct rect_;
    bool hasRect_ = false;
    std::vector<int> state_;
    frameDecoration decoration_;
    border border_ = border::sizeborder;
    bool shown_ = false;
    events::listeners<window*, std::intptr_t> showListeners_;
    events::listeners<window*> sizeListeners_;
    events::listeners<window*> destroyListeners_;
};

namespace detail {
// Ties a window object to its widget: a child object of the widget that sees its resize events
// and, when the widget is destroyed, runs the destroy listeners and deletes the window, which it
// owns.
class windowLink : public QObject {
    Q_OBJECT
public:
    windowLink(window* owner, QWidget* widget);
    ~windowLink() override;
    window* owner() const { return owner_; }
    void release() { owner_ = nullptr; }
    // The window object whose widget this is, or none.
    static window* of(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    window* owner_;
};
} // namespace detail

} // namespace platform
