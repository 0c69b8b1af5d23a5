#pragma once
// The extraction of the SEPA mandates' history (TdmExtractDebiteurs): every superseded, revoked or
// lapsed version ("M", "R", "C") of the debtors the list shows (only the selected ones when some are),
// in the list's order and, within a debtor, newest first; written whole as a dBase IV table of
// thirteen fields or as an XML extraction (EXTRACTION_QOR, "MANDATSEPA"). The statement is composed
// from the list's parts with every value bound; dates are written "dd/mm/yy" so that they hold in the
// table's eight characters. No widgets.
#include <QDate>
#include <QString>
#include <cstdint>
#include <vector>

#include "framework/session_context.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::direct_debits::debtors {

struct HistoriqueMandat {
    QString etablissement, numero, nom, prenom;
    QDate creation, histo, signature;
    QString motif, rum, titulaire, iban, bic;
};

class TdmExtractDebiteurs {
  public:
    TdmExtractDebiteurs(TdmMain& dm, const SessionContext& ctx);

    // The history of the list's debtors (its establishment, selection and sort), only of `ids` when
    // not empty.
    void PreparerExtraction(const QString& etablissement, int selection, const QString& valeur, int tri,
                            const std::vector<std::int64_t>& ids);
    const std::vector<HistoriqueMandat>& Lignes() const { return lignes_; }
    // Format 0 the dBase table, 1 the XML file. The message to show: "Il n'y a pas d'historique de
    // mandat à extraire." (no file) or the success; a write that fails raises and leaves no file.
    QString Extraire(const QString& fichier, int format);
    void ExporterDBF(const QString& fichier);
    void ExporterXML(const QString& fichier);
    // "dd/mm/yy", empty for no date.
    static QString DateCourte(const QDate& d);

  private:
    TdmMain& dm_;
    SessionContext ctx_;
    QString etablissement_;
    std::vector<HistoriqueMandat> lignes_;
};

}  // namespace qor::ledrin::direct_debits::debtors
