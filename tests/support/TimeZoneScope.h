// TZ for the scope of a test, and the game's UTC setting of its date builtins
// off again afterwards.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

#include "builtins/Function_Date.h"

class TimeZoneScope {
public:
    explicit TimeZoneScope(const char* zone)
    {
        const char* saved = std::getenv("TZ");
        m_hadZone = saved != nullptr;
        if (m_hadZone) m_saved = saved;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZoneScope()
    {
        if (m_hadZone)
            setenv("TZ", m_saved.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        Date_SetUtc(false);
    }
    TimeZoneScope(const TimeZoneScope&) = delete;
    TimeZoneScope& operator=(const TimeZoneScope&) = delete;

private:
    bool m_hadZone = false;
    std::string m_saved;
};
