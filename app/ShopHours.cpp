/*
 * Closes the walk and turns the screen off outside the shop's hours, and does the reverse at
 * opening time. make() parses the hours and returns null when they are wrong or never close;
 * start() applies the closed state if the shop is closed at that moment, and later changes arrive
 * as signals of Schedule.
 */
#include "ShopHours.h"

#include "AppLog.h"
#include "core/ErrorReport.h"
#include "desktop/ScreenPower.h"
#include "schedule/ScheduleSettings.h"
#include "schedule/ScheduleText.h"
#include "walk/WalkController.h"

std::unique_ptr<ShopHours> ShopHours::make(const ScheduleSettings &settings, WalkController *walk,
                                           bool showErrors)
{
    const OpeningHours::Parsed parsed = OpeningHours::parse(settings.hours);
    if (!parsed.isValid()) {
        qCWarning(lcApp, "%s ; la promenade reste ouverte en permanence",
                  qUtf8Printable(parsed.error));
        if (showErrors) {
            ErrorReport::show(parsed.error);
        }
        return nullptr;
    }
    if (!parsed.hours.leftOut().isEmpty()) {
        qCInfo(lcApp, "%s", qUtf8Printable(ScheduleText::leftOutLine(parsed.hours.leftOut())));
    }
    const QDateTime now = QDateTime::currentDateTime();
    // "24/7" is open now and has no later change, so no object is needed. Hours that never open
    // have no later change either, but keep their object so that start() can close the walk.
    if (!parsed.hours.nextChangeAfter(now).isValid() && parsed.hours.isOpenAt(now)) {
        return nullptr;
    }
    return std::unique_ptr<ShopHours>(new ShopHours(parsed.hours, settings, walk));
}

ShopHours::ShopHours(OpeningHours hours, const ScheduleSettings &settings, WalkController *walk)
    : m_walk(walk)
    , m_schedule(std::make_unique<Schedule>(std::move(hours)))
    , m_screenPower(
          std::make_unique<ScreenPower>(ScreenCommands { settings.screenOff, settings.screenOn }))
{
    connect(m_schedule.get(), &Schedule::closed, this, &ShopHours::close);
    connect(m_schedule.get(), &Schedule::opened, this, &ShopHours::open);
}

ShopHours::~ShopHours() = default;

void ShopHours::start()
{
    if (!m_schedule->isOpen()) {
        qCInfo(lcApp, "%s", qUtf8Printable(ScheduleText::closedLine(m_schedule->nextChange())));
        close();
    }
}

void ShopHours::close()
{
    ErrorReport::guarded([this] { m_walk->closeForTheNight(); });
    m_screenPower->turnOff();
}

void ShopHours::open()
{
    // The reverse order of close(): the screen comes on before the walk opens, and at closing goes
    // off only after the walk has been closed.
    m_screenPower->turnOn();
    ErrorReport::guarded([this] { m_walk->openForTheDay(); });
}

#include "moc_ShopHours.cpp"
