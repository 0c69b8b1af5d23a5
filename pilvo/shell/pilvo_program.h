#pragma once
// Pilvo, the budget-accounting program: what the shared start-up, settings, log, rights and
// establishment code read of it.
#include <QString>
#include <QStringList>

#include "framework/program_description.h"

namespace qor::pilvo {

// Module 1 of the rights model; log prefix "PILVO : "; installation ini named by "INI_PILVO_2018".
const ProgramDescription& Program();

// What Pilvo adds to the suite's description.
struct PilvoSettings {
    // The previous year's transfer roots: installation ini sections, key "TMP".
    QString sectionLedrinPrecedent = QStringLiteral("LEDRIN2017");
    QString sectionPilvoPrecedent = QStringLiteral("PILVO2017");
    QString cleTmp = QStringLiteral("TMP");
    // The establishment's count of budget-program sessions on a previous year's base.
    QString colonneCompteurUtilisateurs = QStringLiteral("NB_UTIL_PILVO");
    // Work tables allowed in MyISAM: those whose name begins with the prefix (matched literally),
    // and these exact names.
    QString prefixeTablesTravail = QStringLiteral("w_");
    QStringList tablesMyISAMAdmises = {QStringLiteral("creances_rec_ext"), QStringLiteral("dao_imput_unique"),
                                       QStringLiteral("histo_dbm"), QStringLiteral("liquid_imput_unique"),
                                       QStringLiteral("liquid_montant_initial")};
    QString versionTitre = QStringLiteral("18.0.2");
    // Attempts of the save loop of the document windows.
    int nbTentatives = 3;
};

const PilvoSettings& Settings();

// The previous year's transfer roots of the general-accounting and budget programs, as the start read
// them from the installation ini ("LEDRIN2017" and "PILVO2017", key "TMP"); empty when absent.
QString RepTmpLedrinPrecedent();
QString RepTmpPilvoPrecedent();

// The questions Pilvo's menu rules ask of the current establishment and the base (initial budget,
// budget lines, catering service, procurement forecast, receptions awaiting, supply orders).
void RegisterStateQueries();

}  // namespace qor::pilvo
