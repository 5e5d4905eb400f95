/*
 * Builds a docked toolbar on a QMainWindow frame from a control list: a tool button for each
 * tb_ctrl, a contextField for each tb_text and a separator otherwise. A click posts the button's
 * id to the frame widget as a menu command. Hovering looks up every contextField under the frame
 * at that moment, shows the button's help text in each, and restores each field's own text on
 * leave. No list of fields is kept; the widget tree is the shared state.
 */
#include "vpiToolbar.h"

#include "menuCommand.h"
#include "platform/core/exception.h"
#include "platform/ui/resources.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

namespace platform::vpiToolbar {
namespace {

// A context field: shows the help text of the button under the mouse, else its own text.
class contextField : public QLabel {
public:
    // initial_ keeps the resource text so that restore can bring it back after a hover.
    contextField(const tb_text& t, QWidget* parent) : QLabel(t.text, parent), initial_(t.text) {
        setObjectName(QStringLiteral("tb_text_%1").arg(t.id));
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Button);
        setForegroundRole(QPalette::ButtonText);
        setContentsMargins(4, 1, 4, 1);
        setFixedWidth(t.width);
        setFont(fieldFont(t));
        QPalette p = palette();
        // For example, textColor 0x0000FF gives red 255, green 0 and blue 0; bits above the low 24
        // are ignored.
        const QColor colour(t.textColor & 0xff, (t.textColor >> 8) & 0xff,
                            (t.textColor >> 16) & 0xff);
        p.setColor(QPalette::WindowText, colour);
        p.setColor(QPalette::ButtonText, colour);
        setPalette(p);
    }
    void showHelp(const QString& help) { setText(help); }
    void restore() { setText(initial_); }

private:
    // For example, fontFamily 2, fontSize 0 and fontStyle 5 give a 10-point serif font that is
    // bold and underlined.
    static QFont fieldFont(const tb_text& t) {
        QFont f;
        f.setStyleHint(t.fontFamily == 1   ? QFont::Monospace
                       : t.fontFamily == 2 ? QFont::Serif
                                           : QFont::SansSerif);
        f.setFamily(f.defaultFamily());
        f.setPointSize(t.fontSize > 0 ? t.fontSize : 10);
        f.setBold(t.fontStyle & 1);
        f.setItalic(t.fontStyle & 2);
        f.setUnderline(t.fontStyle & 4);
        return f;
    }
    QString initial_;
};

// The context fields of the toolbars on a frame.
std::vector<contextField*> contextFieldsOf(QWidget* frame) {
    std::vector<contextField*> fields;
    // Searches all label descendants of the frame on every call, so fields on both the top and the
    // bottom bar receive the help text.
    for (QLabel* label : frame->findChildren<QLabel*>())
        if (auto* field = dynamic_cast<contextField*>(label))
            fields.push_back(field);
    return fields;
}

// A push button: its help text goes to the frame's context fields while the mouse is over it.
class toolbarButton : public QToolButton {
public:
    // frame_ is a guarded pointer: once the frame is gone, clicks post nothing and hovers touch no
    // field.
    toolbarButton(const tb_ctrl& c, QWidget* frame) : frame_(frame) {
        const buttonTexts texts = splitButtonText(c.text);
        help_ = texts.help;
        setObjectName(QStringLiteral("tb_ctrl_%1").arg(c.id));
        setIcon(QIcon(resources::bitmap(int(c.bitmap.id))));
        setToolTip(texts.tooltip);
        setAccessibleName(texts.tooltip.isEmpty() ? texts.help : texts.tooltip);
        // Only an enabled value of 1 enables the button; auto-raise also needs both enabled and up
        // to be non-zero.
        setEnabled(c.enabled == 1);
        // Drawn raised while the mouse is over it; a button that is not up is drawn pressed.
        setAutoRaise(c.enabled != 0 && c.up != 0);
        if (c.up == 0) {
            setCheckable(true);
            setChecked(true);
        }
        const unsigned id = c.id;
        // Enablement is checked again at click time, and the command is posted rather than handled
        // here.
        connect(this, &QToolButton::clicked, this, [this, id] {
            if (isEnabled() && frame_)
                postMenuCommand(frame_, id);
        });
    }

protected:
    std::vector<contextField*> contextFields() const {
        return frame_ ? contextFieldsOf(frame_) : std::vector<contextField*>{};
    }

    void enterEvent(QEnterEvent* e) override {
        for (contextField* f : contextFields())
            f->showHelp(help_);
        QToolButton::enterEvent(e);
    }
    void leaveEvent(QEvent* e) override {
        for (contextField* f : contextFields())
            f->restore();
        QToolButton::leaveEvent(e);
    }

private:
    QPointer<QWidget> frame_;
    QString help_;
};

} // namespace

// For example, "Open;Opens a file" gives tooltip "Open" and help "Opens a file"; "a;b;c" gives
// tooltip "a" and help "b;c".
buttonTexts splitButtonText(const QString& text) {
    const qsizetype semicolon = text.indexOf(u';');
    if (semicolon < 0)
        return {QString(), text};
    return {text.left(semicolon), text.mid(semicolon + 1)};
}

QWidget* create(style s, QWidget* parent, const std::vector<control>& controls) {
    auto* frame = qobject_cast<QMainWindow*>(parent);
    // A null parent, or any widget that is not a QMainWindow, raises before any toolbar is made.
    if (!frame)
        throw platform::exception(QStringLiteral("A toolbar needs a frame window as its parent"));
    auto* bar = new QToolBar(frame);
    bar->setObjectName(s == tb_top ? QStringLiteral("tb_top") : QStringLiteral("tb_bottom"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->toggleViewAction()->setVisible(false);
    bar->setIconSize(QSize(20, 19));
    for (const control& c : controls) {
        if (const auto* button = std::get_if<tb_ctrl>(&c))
            bar->addWidget(new toolbarButton(*button, frame));
        else if (const auto* text = std::get_if<tb_text>(&c))
            bar->addWidget(new contextField(*text, bar));
        else
            bar->addSeparator();
    }
    frame->addToolBar(s == tb_top ? Qt::TopToolBarArea : Qt::BottomToolBarArea, bar);
    bar->show();
    // Activates the frame's layout now, so the central area makes room for the new bar right away
    // rather than on a later layout pass.
    resize(frame);
    return bar;
}

void resize(QWidget* parent) {
    if (parent && parent->layout())
        parent->layout()->activate();
}

} // namespace platform::vpiToolbar
