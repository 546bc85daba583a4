#pragma once

#include "core/ListEntries.h"

#include <QString>

// The four walk settings as the fields that hold them while the program runs. The settings
// files are read into and written from these.
class SettingsFields
{
public:
    virtual ~SettingsFields() = default;

    virtual QString baseUrlText() const = 0;
    virtual void setBaseUrlText(const QString &text) = 0;
    virtual QString delayText() const = 0;
    virtual void setDelayText(const QString &text) = 0;
    // Lists: entries separated by CR LF.
    virtual QString typesText() const = 0;
    // Raises OperationError when the text is larger than the field can hold.
    virtual void setTypesText(const QString &text) = 0;
    virtual QString excludedText() const = 0;
    virtual void setExcludedText(const QString &text) = 0;

    // The excluded prefixes with entry as their new last entry.
    void appendExcludedEntry(const QString &entry)
    {
        setExcludedText(ListEntries::appended(excludedText(), entry));
    }
};
