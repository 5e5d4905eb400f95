/*
 * Pushes each real click through click, which runs the optional responder under events::dispatch
 * and then closes the container of an OK button unless the responder answered noaction.
 */
#include "button.h"

#include <QPushButton>

namespace platform {

button::button(window* container) : controlSupport(container, new QPushButton) {
    setSize(56, 16);
    QObject::connect(pushButton(), &QPushButton::clicked, pushButton(), [this] { click(); });
}

button* button::newOk(window* container) {
    auto* ok = new button(container);
    ok->ok_ = true;
    ok->setText(QStringLiteral("&Ok"));
    return ok;
}

QPushButton* button::pushButton() const {
    return static_cast<QPushButton*>(getVpiWindow());
}

void button::applyText() {
    pushButton()->setText(getText());
}

void button::click() {
    actionResponse response = defaultaction;
    // A responder that throws counts as noaction, so a failing handler leaves an OK button's
    // window open.
    if (responder_ && !events::dispatch([&] { response = responder_(this); }))
        response = noaction;
    if (response == defaultaction && ok_)
        getContainer()->close();
}

} // namespace platform
