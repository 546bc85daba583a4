#pragma once

#include "settings/SettingsFields.h"

// The four walk settings held in plain strings, each with a text of its own until loaded.
class FakeSettingsFields : public SettingsFields
{
public:
    QString baseUrlText() const override { return m_baseUrl; }
    void setBaseUrlText(const QString &text) override { m_baseUrl = text; }
    QString delayText() const override { return m_delay; }
    void setDelayText(const QString &text) override { m_delay = text; }
    QString typesText() const override { return m_types; }
    void setTypesText(const QString &text) override { m_types = text; }
    QString excludedText() const override { return m_excluded; }
    void setExcludedText(const QString &text) override { m_excluded = text; }

    QString m_baseUrl = QStringLiteral("base");
    QString m_delay = QStringLiteral("delay");
    QString m_types = QStringLiteral("types");
    QString m_excluded = QStringLiteral("excluded");
};
