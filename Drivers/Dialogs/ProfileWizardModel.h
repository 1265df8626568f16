#pragma once
// What the profile maker wizard knows without its window: its lists, the
// collect step that turns the controls' texts into the request with the
// summary, the lists that learn typed entries, and the remembered contact
// fields and lists of profilewiz.ini.

#include <QString>
#include <QStringList>

#include <array>
#include <string>

#include "Drivers/Dialogs/ProfileRequest.h"

namespace zk350 {

// The printer models, grouped by maker; an entry's trailing blank is its own.
extern const std::array<const char*, 96> PrinterModelItems;
extern const std::array<const char*, 5> InkTypeItems;
extern const std::array<const char*, 3> MediaTypeItems;
extern const std::array<const char*, 17> MediaDescItems;

// The working request the wizard's controls are loaded from and collected
// into; every run of the wizard overwrites it.
extern TProfileRequest ProfileWizardRequest;

// The texts of the wizard's controls, in the order of the request.
struct TProfileWizardTexts {
    QString BusinessName, Contact, Address1, Address2, CityZip, Phone, Fax, Email;
    QString Printer, PrnType, Resolution, InkType, InkSetName, MediaType;
    QString InkMaker, InkBrand, InkCode, MediaMaker, MediaDesc, MediaBrand, MediaCode;
};

inline constexpr const char* MissingFieldsText = "Not all the required fields have been completed.";

// Copies the texts into `request`, each cut to 40. True when the business
// name and the e-mail address are there; `memo` then holds the summary's 20
// lines, else the one line MissingFieldsText.
bool CollectProfileRequest(const TProfileWizardTexts& texts, TProfileRequest& request,
                           QStringList& memo);

// The list with `text` added when it is not empty and not yet an entry, sorted.
QStringList LearnedEntries(QStringList entries, const QString& text);

// The remembered state: the pick lists and the contact fields.
struct TProfileWizardStore {
    QStringList InkMakers, InkTypes, MediaDescs, MediaMakers, MediaTypes, PrinterModels;
    QString Address1, Address2, BusinessName, City, Contact, Email, Fax, Phone;

    // The window's own lists and empty fields.
    static TProfileWizardStore Defaults();
    // The stored state over the defaults; a missing, damaged or oversized file
    // leaves the defaults, a damaged list its default.
    static TProfileWizardStore Load(const std::string& path);
    // Writes the file (mode 0600) whole or not at all; throws on failure.
    void Save(const std::string& path) const;
};

// profilewiz.ini in the Windows folder.
std::string ProfileWizardIniPath();

}  // namespace zk350
