#pragma once

#include "schedule/Schedule.h"

#include <QObject>
#include <memory>

class ScreenPower;
class WalkController;
struct ScheduleSettings;

// The shop's opening hours over the walk. At the closing time the walk stops through its own
// command, the window goes black, the screen is let go and turned off; at the opening time the
// screen is turned on and the day starts as a fresh visitor finds it: a new session, the base
// URL, the walk on. A program started while the shop is closed starts dark.
class ShopHours : public QObject
{
    Q_OBJECT

public:
    // Hours that cannot be read are reported (in the journal; in a box too when showErrors) and
    // the shop stays always open: a typo never leaves a shop window dark. Nothing when the hours
    // are always open.
    static std::unique_ptr<ShopHours> make(const ScheduleSettings &settings, WalkController *walk,
                                           bool showErrors);
    ~ShopHours() override;

    // Starts dark when the shop is closed now.
    void start();

private:
    ShopHours(OpeningHours hours, const ScheduleSettings &settings, WalkController *walk);
    void close();
    void open();

    WalkController *m_walk;
    std::unique_ptr<Schedule> m_schedule;
    std::unique_ptr<ScreenPower> m_screenPower;
};
