#pragma once
// A push button, 56 by 16 dialog units unless sized. Its caption is set with setText. The click
// responder answers whether the button's default action follows: for a plain button it does
// nothing, for an OK button it closes the button's container window.

#include "platform/ui/controlSupport.h"

class QPushButton;

namespace platform {

class button : public controlSupport {
public:
    enum actionResponse { defaultaction, noaction };
    using clickResponder = std::function<actionResponse(button*)>;

    explicit button(window* container);
    // A button of the OK kind, captioned "&Ok".
    static button* newOk(window* container);

    void setClickResponder(clickResponder responder) { responder_ = std::move(responder); }

    // What a click does; the real button calls this.
    void click();

    QPushButton* pushButton() const;

protected:
    void applyText() override;

private:
    clickResponder responder_;
    bool ok_ = false;
};

} // namespace platform
