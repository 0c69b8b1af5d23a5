#pragma once
// The list of the general-values lines already carried by a journal, one row per line with its
// journal number, narrowed by a selection (origin, journal, entry, account on a side, amount), its
// printed form "LISTE DES JOURNAUX GENERAUX" and its XML and dBase extractions.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/data_module.h"
#include "framework/main_data_module.h"
#include "ledrin/ledger/general_journal_report.h"
#include "framework/session_context.h"
#include "platform/db/query.h"

namespace qor::ledrin::ledger {

// The selection items, in combo order.
enum TSelectionListe {
    slTout = 0,
    slOrigine,
    slJournal,
    slEcriture,
    slCompteDebit,
    slCompteCredit,
    slCompte,
    slMontant,
};
QStringList ItemsSelectionListe();

// A value offered for a selection: the identifier (an origin's code for slOrigine) and its text.
struct TValeurSelection {
    QString id;
    QString texte;
};

class TdmListeJournaux : public TdmModeleModule {
  public:
    TdmListeJournaux(TdmMain& dm, const SessionContext& etablissement);

    db::Query& tqGrilleVisu() { return *tqGrilleVisu_; }
    TdmMain& Main() { return dm_; }
    const SessionContext& Etablissement() const { return session_; }

    // The list statement with the selection's condition; the value is the parameter :VALEUR.
    static QString ConstruireRequeteListe(int selection);
    // Values offered for items 1 to 6 (a read failure is logged and gives what was read).
    std::vector<TValeurSelection> RemplirValeursSelection(int selection);
    // Re-reads the list, staying on the same line when it is still listed. `valeur`: the chosen
    // identifier (none selected: a value that matches no row) or the amount.
    void RefreshData(int selection, const db::Value& valeur);

    // The printed list of the rows listed; `ligneSelection` as the heading shows it.
    std::unique_ptr<report::Report> CreerEtatListe(const QString& ligneSelection, const TEntetePage& entete);
    // Extractions of the rows listed; messages to the user through MessageDlgQOR. True when written.
    bool Extraction(const QString& fichier);
    bool ExtractionDbf(const QString& fichier);

  private:
    TdmMain& dm_;
    SessionContext session_;
    int selection_ = slTout;
    db::Value valeur_;
    std::unique_ptr<db::Query> tqGrilleVisu_, qrEdition_, qrExtraction_;

    void ouvrir(db::Query& q);
};

}  // namespace qor::ledrin::ledger
