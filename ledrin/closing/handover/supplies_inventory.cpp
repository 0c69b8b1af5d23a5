/*
 * Lists, loads and saves the supplies inventory lines of one establishment, then prints them as a
 * landscape statement with subtotals and carried totals. Loading the lines of an account also
 * remembers that account and a fingerprint of its rows; the save checks both, so lines have to be
 * loaded before changes to them can be saved. Each line carries a state that tells the save
 * whether to insert, delete, update or skip it. Printing reads the lines again from the database,
 * builds the report apart from any query, hands it to a preview callback, and flags the edition
 * once printing has completed.
 */
#include "ledrin/closing/handover/supplies_inventory.h"

#include <algorithm>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/report/data_source.h"
#include "platform/report/report.h"

namespace qor::ledrin::handover {

namespace {
const QString kEtab = QStringLiteral("ETABLISSEMENT_ID");
// Shown for each refusal with message 240, whether the rows changed, a line disappeared or the
// database reported a conflict.
const QString kModifiee = QStringLiteral(
    "Les informations que vous manipulez ont été modifiées par un autre utilisateur et ne peuvent pas être sauvegardées.");
// Null and blank both come out as an empty string, and surrounding spaces are dropped, so callers
// cannot tell these cases apart.
QString Texte(const db::Field& f) { return f.IsNull() ? QString() : f.AsString().trimmed(); }
// A null amount becomes zero; the report later turns zero quantities and unit values into empty
// cells through nonNul.
Currency Montant(const db::Field& f) { return f.IsNull() ? Currency() : f.AsCurrency(); }

// The lines of one account as the justification dialog shows them.
LecturesEnregistrement lectureLignes(const QString& etablissement, std::int64_t compteReferenceId) {
    // The order by INVENTAIRE_ID keeps the rows in the same sequence at load and at the later
    // comparison. The account's number and label are left out, so renaming it in the plan does not
    // count as a change to its lines. A new editable column has to be added here too, or a
    // concurrent change to it would go unnoticed.
    return {{QStringLiteral("SELECT INVENTAIRE_ID, DESIGNATION, UNITE, NOMBRE, VALEUR_UNITAIRE, VALEUR_GLOBALE, OBSERVATIONS, "
                            "TYPE_JUSTIF FROM INVENTAIRES WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND "
                            "COMPTE_REFERENCE_CG_ID = :REF ORDER BY INVENTAIRE_ID"),
             {{kEtab, etablissement}, {QStringLiteral("REF"), compteReferenceId}}}};
}

// Runs a read; a failure is written to the log in its own words with the method, then passed on.
template <class F>
void LireJournalise(const TdmMain& dm, const QString& texte, const QString& methode, F&& lecture) {
    // Only exceptions derived from std::exception are logged; anything else passes straight
    // through. The bare throw keeps the original exception type, so a caller can still catch a
    // specific database error.
    try {
        lecture();
    } catch (const std::exception& e) {
        dm.Log('I', texte + QString::fromUtf8(e.what()), methode);
        throw;
    }
}
}  // namespace

// Rounds the product to four decimals: 1.25 times 0.3333 is 0.416625 and gives 0.4166. The save
// and the refresh of the lines after it both use this function, so the stored value and the
// displayed one agree.
Currency CalculerValeurTotale(Currency nombre, Currency valeurUnitaire) {
    return nombre.multipliedBy(valeurUnitaire).rounded(4);
}

// Returns the plan accounts for which the establishment has at least one account numbered from 3
// with entry lines, each with its count of inventory lines, which may be 0. EXISTS keeps one row
// per plan account: if establishment accounts 311 and 312 both point to the same one, it is still
// listed once.
std::vector<CompteInventaire> TdmInventaireAPPRO::DefinirRequeteGrilleVisu() {
    std::vector<CompteInventaire> r;
    LireJournalise(dm_,
                   QStringLiteral("LEDRIN : Erreur lors de la construction de la requête de recherche des données  pour "
                                  "l'alimentation de la grille de visualisation des inventaires   d'approvisionnement "),
                   QStringLiteral("TdmInventaireAPPRO.DefinirRequeteGrilleVisu"), [&] {
    dm_.LectureCoherente([&] {
        auto q = db::OpenStatement(
            connexion(),
            QStringLiteral("SELECT R.COMPTE_REFERENCE_ID, R.NUMERO, R.LIBELLE, (SELECT COUNT(*) FROM INVENTAIRES I WHERE "
                           "I.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND I.COMPTE_REFERENCE_CG_ID = R.COMPTE_REFERENCE_ID) "
                           "FROM COMPTES_REFERENCES_PLAN R WHERE EXISTS (SELECT 1 FROM COMPTES_CG C WHERE "
                           "C.COMPTE_REFERENCE_ID = R.COMPTE_REFERENCE_ID AND C.ETABLISSEMENT_ID = :ETABLISSEMENT_ID2 "
                           "AND C.NUMERO LIKE '3%' AND EXISTS (SELECT 1 FROM LIGNES_ECRITURES L WHERE L.COMPTE_CG_ID = "
                           "C.COMPTE_CG_ID)) ORDER BY R.COMPTE_REFERENCE_ID"),
            {{kEtab, contexte_.etablissementId}, {QStringLiteral("ETABLISSEMENT_ID2"), contexte_.etablissementId}});
        // Fields are read by position, so the order of the SELECT list and that of the
        // CompteInventaire members must stay in step.
        for (q->First(); !q->Eof(); q->Next())
            r.push_back({q->Fields(0).AsLargeInt(), Texte(q->Fields(1)), Texte(q->Fields(2)), q->Fields(3).AsInteger()});
    });
    });
    return r;
}

// Unlike the grid, this does not ask for entry lines on the account, so an inventory line can be
// printed although its account is absent from the grid. The class 3 condition is an EXISTS rather
// than a join because a join would repeat a line for each matching account and inflate the totals.
// Sorting by account first matters: the report groups on that id and restarts its subtotal there.
std::vector<LigneInventaireEdition> TdmInventaireAPPRO::RechercherDonnneesReport() {
    std::vector<LigneInventaireEdition> r;
    LireJournalise(dm_,
                   QStringLiteral("LEDRIN : Erreur lors de la construction de la requête de recherche des données  pour "
                                  "le report des inventaires d'approvisionnement "),
                   QStringLiteral("TdmInventaireAPPRO.RechercherDonnneesReport"), [&] {
    dm_.LectureCoherente([&] {
        auto q = db::OpenStatement(
            connexion(),
            QStringLiteral("SELECT I.COMPTE_REFERENCE_CG_ID, R.NUMERO, I.DESIGNATION, I.UNITE, I.NOMBRE, "
                           "I.VALEUR_UNITAIRE, I.VALEUR_GLOBALE, I.OBSERVATIONS, I.INVENTAIRE_ID FROM INVENTAIRES I "
                           "JOIN COMPTES_REFERENCES_PLAN R ON R.COMPTE_REFERENCE_ID = I.COMPTE_REFERENCE_CG_ID WHERE "
                           "I.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND EXISTS (SELECT 1 FROM COMPTES_CG C WHERE "
                           "C.COMPTE_REFERENCE_ID = I.COMPTE_REFERENCE_CG_ID AND C.ETABLISSEMENT_ID = I.ETABLISSEMENT_ID "
                           "AND C.NUMERO LIKE '3%') ORDER BY I.COMPTE_REFERENCE_CG_ID, I.INVENTAIRE_ID"),
            {{kEtab, contexte_.etablissementId}});
        for (q->First(); !q->Eof(); q->Next()) {
            LigneInventaireEdition l;
            l.compteReferenceId = q->Fields(0).AsLargeInt();
            l.numero = Texte(q->Fields(1));
            l.designation = Texte(q->Fields(2));
            l.unite = Texte(q->Fields(3));
            l.nombre = Montant(q->Fields(4));
            l.valeurUnitaire = Montant(q->Fields(5));
            l.valeurGlobale = Montant(q->Fields(6));
            l.observations = Texte(q->Fields(7));
            l.inventaireId = q->Fields(8).AsLargeInt();
            r.push_back(l);
        }
    });
    });
    return r;
}

// Looks the line up by its id alone and takes no lock, so the answer may be out of date by the
// time it is used. The save therefore makes its own check with FOR UPDATE.
bool TdmInventaireAPPRO::RechercherExistanceInventaire(std::int64_t id) {
    bool existe = false;
    LireJournalise(dm_,
                   QStringLiteral("LEDRIN : Erreur lors de la construction de la requête de recherche de l'existance  "
                                  "de l'inventaire."),
                   QStringLiteral("TdmInventaireAPPRO.RechercherExistanceInventaire"), [&] {
                       existe = db::Exists(connexion(), QStringLiteral("SELECT 1 FROM INVENTAIRES WHERE INVENTAIRE_ID = :ID"),
                                           {{QStringLiteral("ID"), id}});
                   });
    return existe;
}

// Loads one account's lines for editing. The account and fingerprint kept here are single values:
// loading a second account replaces those of the first, whose modified lines would then be refused
// at the save.
std::vector<TLignesJustif> TdmInventaireAPPRO::ChargerLignesJustif(std::int64_t compteReferenceId) {
    std::vector<TLignesJustif> r;
    dm_.LectureCoherente([&] {
        auto q = db::OpenStatement(
            connexion(),
            QStringLiteral("SELECT I.INVENTAIRE_ID, I.COMPTE_REFERENCE_CG_ID, R.NUMERO, R.LIBELLE, I.DESIGNATION, "
                           "I.OBSERVATIONS, I.TYPE_JUSTIF, I.VALEUR_GLOBALE, I.UNITE, I.NOMBRE, I.VALEUR_UNITAIRE FROM "
                           "INVENTAIRES I JOIN COMPTES_REFERENCES_PLAN R ON R.COMPTE_REFERENCE_ID = "
                           "I.COMPTE_REFERENCE_CG_ID WHERE I.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND "
                           "I.COMPTE_REFERENCE_CG_ID = :REF ORDER BY I.INVENTAIRE_ID, I.DESIGNATION"),
            {{kEtab, contexte_.etablissementId}, {QStringLiteral("REF"), compteReferenceId}});
        for (q->First(); !q->Eof(); q->Next()) {
            TLignesJustif l;
            l.inventaireId = q->Fields(0).AsLargeInt();
            l.compteReferenceId = q->Fields(1).AsLargeInt();
            l.numero = Texte(q->Fields(2));
            l.libelle = Texte(q->Fields(3));
            l.designation = Texte(q->Fields(4));
            l.observations = Texte(q->Fields(5));
            const QString t = Texte(q->Fields(6));
            // A line without a stored type is treated as 'H', a value given as a whole, so its
            // value is kept as it is rather than recalculated from quantity and unit value.
            l.typeJustif = t.isEmpty() ? QLatin1Char('H') : t.at(0);
            l.valeurGlobale = l.valeurTotale = Montant(q->Fields(7));
            l.unite = Texte(q->Fields(8));
            l.nombre = Montant(q->Fields(9));
            l.valeurUnitaire = Montant(q->Fields(10));
            // State 3 means unchanged since the load: the save writes nothing for it, though it
            // still checks that the line exists.
            l.etat = 3;
            r.push_back(l);
        }
        // The fingerprint is taken inside the same LectureCoherente call as the lines, so that it
        // describes the rows the window received. Read separately, it could include another user's
        // change that the window never showed.
        compteCharge_ = compteReferenceId;
        empreinte_.Charger(connexion(), lectureLignes(contexte_.etablissementId, compteReferenceId));
    });
    return r;
}

// Writes all the lines in one transaction or none of them. Refusals return message 240 with its
// text, while other exceptions reach the caller. The vector is altered only after the commit, so a
// refused save leaves the typed lines and their states intact for another attempt.
ResultatInventaire TdmInventaireAPPRO::EnregistrerLignesJustif(std::vector<TLignesJustif>& lignes) {
    ResultatInventaire r;
    std::vector<std::int64_t> nouveaux(lignes.size(), 0);
    try {
        TransactionGuard tg(dm_);
        // The stored lines still there, locked until the commit: a line another user deleted since
        // the load refuses the whole save.
        // The account's lines as the window loaded them, compared under lock. A line written for an
        // account the window did not load has nothing to compare: refused the same way.
        const auto ecrite = [](const TLignesJustif& l) { return l.etat == 0 || l.etat == 1 || l.etat == 2; };
        // States 0, 1 and 2 are the ones to write. With nothing but state 3 lines, the fingerprint
        // is neither compared nor renewed.
        const bool compteCharge = std::any_of(lignes.begin(), lignes.end(), ecrite);
        if (compteCharge) {
            const bool toutesDuCompte = std::all_of(lignes.begin(), lignes.end(), [&](const TLignesJustif& l) {
                return !ecrite(l) || l.compteReferenceId == compteCharge_;
            });
            EmpreinteEnregistrement::VerifierModification(connexion(), toutesDuCompte ? &empreinte_ : nullptr, kModifiee);
        }
        // Covers each line with a stored id, unchanged ones included, and finishes before the
        // first write. New lines have no positive id yet and are skipped.
        for (const TLignesJustif& l : lignes) {
            if (l.inventaireId <= 0) continue;
            if (!db::Exists(connexion(), QStringLiteral("SELECT 1 FROM INVENTAIRES WHERE INVENTAIRE_ID = :ID FOR UPDATE"),
                            {{QStringLiteral("ID"), l.inventaireId}})) {
                r.message = 240;
                r.texte = kModifiee;
                return r;
            }
        }
        for (std::size_t i = 0; i < lignes.size(); ++i) {
            const TLignesJustif& l = lignes[i];
            // Anything other than 'H' is stored as 'G'. For example, a 'G' line with quantity 12,
            // unit value 2.50 and a typed total of 40 is stored with 30, while an 'H' line with a
            // typed total of 40 keeps 40.
            const bool globale = l.typeJustif == QLatin1Char('H');
            // A line justified here is worth its quantity times its unit value, whatever was typed.
            const Currency valeur = globale ? l.valeurGlobale : CalculerValeurTotale(l.nombre, l.valeurUnitaire);
            // An 'H' line loses its unit, and its quantity and unit value go to zero, so that no
            // leftover detail contradicts the overall value.
            db::NamedValues v{{QStringLiteral("DESIGNATION"), l.designation.trimmed()},
                              {QStringLiteral("UNITE"), globale ? QString() : l.unite.trimmed()},
                              {QStringLiteral("NOMBRE"), globale ? Currency() : l.nombre},
                              {QStringLiteral("VALEUR_UNITAIRE"), globale ? Currency() : l.valeurUnitaire},
                              {QStringLiteral("VALEUR_GLOBALE"), valeur},
                              {QStringLiteral("OBSERVATIONS"), l.observations.trimmed()},
                              {QStringLiteral("TYPE_JUSTIF"), globale ? QStringLiteral("H") : QStringLiteral("G")}};
            // Shared by the insert and the update, so both write the same columns; each name here
            // needs its value in v. The establishment and the account are added for the insert
            // only, which means an update never moves a line to another account.
            const QString colonnes = QStringLiteral(
                "DESIGNATION = :DESIGNATION, UNITE = :UNITE, NOMBRE = :NOMBRE, VALEUR_UNITAIRE = :VALEUR_UNITAIRE, "
                "VALEUR_GLOBALE = :VALEUR_GLOBALE, OBSERVATIONS = :OBSERVATIONS, TYPE_JUSTIF = :TYPE_JUSTIF");
            switch (l.etat) {
                case 0:
                    // The new id is kept aside instead of being put in the line at once: if a
                    // later line fails, the vector must not hold an id that was never stored.
                    nouveaux[i] = dm_.GetNewId();
                    v.push_back({QStringLiteral("ID"), nouveaux[i]});
                    v.push_back({kEtab, contexte_.etablissementId});
                    v.push_back({QStringLiteral("REF"), l.compteReferenceId});
                    db::Run(connexion(),
                            QStringLiteral("INSERT INTO INVENTAIRES SET INVENTAIRE_ID = :ID, ETABLISSEMENT_ID = "
                                           ":ETABLISSEMENT_ID, COMPTE_REFERENCE_CG_ID = :REF, ") +
                                colonnes,
                            v);
                    break;
                case 1:
                    // A line created and then removed before any save has no stored row, so there
                    // is nothing to delete.
                    if (l.inventaireId > 0)
                        db::Run(connexion(), QStringLiteral("DELETE FROM INVENTAIRES WHERE INVENTAIRE_ID = :ID"),
                                {{QStringLiteral("ID"), l.inventaireId}});
                    break;
                case 2:
                    v.push_back({QStringLiteral("ID"), l.inventaireId});
                    db::Run(connexion(), QStringLiteral("UPDATE INVENTAIRES SET ") + colonnes +
                                             QStringLiteral(" WHERE INVENTAIRE_ID = :ID"),
                            v);
                    break;
                default: break;
            }
        }
        // Read after the writes but before the commit, so the new fingerprint includes this save's
        // own changes. Without it, a second save from the same window would be refused because of
        // the first.
        const QByteArray apres = compteCharge ? empreinte_.Relire(connexion()) : QByteArray();
        tg.Commit();
        // Adopted only once the commit has succeeded; if the commit fails, the fingerprint still
        // describes the rows as loaded.
        if (compteCharge) empreinte_.Adopter(apres);
    } catch (const EEnregistrementModifie&) {
        r.message = 240;
        r.texte = kModifiee;
        return r;
    } catch (const EConcurrence&) {
        r.message = 240;
        r.texte = kModifiee;
        return r;
    } catch (const db::DbConflict&) {
        r.message = 240;
        r.texte = kModifiee;
        return r;
    }
    // Inserted and updated lines go back to state 3, so saving again does not write them twice.
    // Deleted lines stay in the vector with state 1: the caller has to drop them before another
    // save, as their ids would fail the existence check.
    for (std::size_t i = 0; i < lignes.size(); ++i) {
        TLignesJustif& l = lignes[i];
        if (l.etat == 0) {
            l.inventaireId = nouveaux[i];
            l.etat = 3;
        } else if (l.etat == 2) {
            l.etat = 3;
        }
        if (l.typeJustif != QLatin1Char('H')) l.valeurTotale = CalculerValeurTotale(l.nombre, l.valeurUnitaire);
    }
    r.enregistre = true;
    return r;
}

// Origin 0 takes the inventory date recorded in the establishment's handover; any other origin
// takes the working date. If there is no handover, the result is a null QDate, which callers must
// be ready for.
QDate TdmInventaireAPPRO::DateInventaire(int origine) {
    if (origine != 0) return contexte_.dateTravail;
    QDate d;
    dm_.LectureCoherente([&] {
        if (const auto p = SelectionnerInfoPassation(contexte_.etablissementId)) d = p->dateJustifInventaire;
    });
    return d;
}

// Opens and commits its own transaction, separate from the reading and printing that come before
// it.
void TdmInventaireAPPRO::MajFlagInventaire() {
    TransactionGuard tg(dm_);
    MajFlagEdition(dpInventaire, true, contexte_.etablissementId);
    tg.Commit();
}

}  // namespace qor::ledrin::handover

namespace qor::ledrin::handover {

using namespace report;

namespace {
constexpr double kLigneInv = 4.5;
// Returns the item so that callers can go on to set bold type or a name; top alignment is added to
// whatever horizontal alignment they pass.
TextItem& texteInv(Band& b, const QString& t, double x, double y, double w, Qt::Alignment a = Qt::AlignLeft) {
    TextItem& i = b.addText(t, QRectF(x, y, w, kLigneInv));
    i.setAlignment(a | Qt::AlignTop);
    return i;
}
// Zero becomes an empty value, so 'H' lines, saved with zero quantity and unit value, do not print
// those zeros. The line's total does not go through here and keeps its zero.
QVariant nonNul(Currency c) { return c == Currency() ? QVariant() : QVariant::fromValue(c); }
}  // namespace

// Builds the report from the data it is given, with no database access. Origin 1 adds the
// signature block, while other values end at the grand total.
std::unique_ptr<Report> CreerEtatInventaire(const std::vector<LigneInventaireEdition>& lignes, int origine,
                                            const QDate& date, const TEntetePage& entete,
                                            const SignaturesInventaire& signatures) {
    auto r = std::make_unique<Report>();
    r->pageSetup().orientation = Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    r->setTitle(QStringLiteral("Aperçu avant impression de l'inventaire des approvisionnements."));
    r->setDocumentName(QStringLiteral("Inventaire approvisionnements"));
    r->setPrintDate(entete.dateTravail);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    // Each row below is filled by position in this column order, and the fields, sums and group
    // refer to these names. A new column has to be added at the same place in both lists.
    auto source = std::make_unique<TableDataSource>(QStringList{"compte", "numero", "designation", "unite", "nombre",
                                                                "vu", "valeur", "observations"});
    for (const LigneInventaireEdition& l : lignes)
        source->addRow({QString::number(l.compteReferenceId), l.numero, l.designation, l.unite, nonNul(l.nombre),
                        nonNul(l.valeurUnitaire), QVariant::fromValue(l.valeurGlobale), l.observations});
    r->setDataSource(std::move(source));
    const QString masque = entete.masqueMontant.isEmpty() ? MasqueMontantEdition() : entete.masqueMontant;
    // An empty inventory still produces a statement, whose title then says there is nothing to
    // declare.
    const QString titre = lignes.empty()
                              ? QStringLiteral("INVENTAIRE DES APPROVISIONNEMENTS EN MAGASIN  -  ETAT NEANT")
                              : QStringLiteral("INVENTAIRE DES APPROVISIONNEMENTS EN MAGASIN");
    Band& h = AjouterEntetePage(*r, entete, titre, QStringLiteral("Exercice : "), TStyleEntete::EtatPassation);
    // The common page header already fills the band down to y0, so the additions are placed
    // relative to it. The carried line ends at 16.5 + 4.5 = 21, within the 22 added to the height.
    const double y0 = h.height();
    h.setHeight(y0 + 22);
    texteInv(h, QStringLiteral(" AU ") + entete.Date(date), 90, y0, 104, Qt::AlignHCenter).setBold(true);
    // Each x and width must match the detail fields further down, which repeat the same numbers.
    // The last column ends at 231 + 53 = 284, the length of the ruled lines.
    const struct {
        const char* texte;
        double x, w;
    } colonnes[] = {{"Numéro des Comptes", 0, 22},          {"Désignation des approvisionnements en magasin", 23, 70},
                    {"Unité", 94, 20},                       {"Quantité", 115, 22},
                    {"Valeur Unitaire de remplacement", 138, 30}, {"Valeur Totale", 169, 30},
                    {"Total par compte", 200, 30},           {"Observations", 231, 53}};
    for (const auto& c : colonnes) {
        // The unit value says, below its heading and in smaller type, which value it is.
        const bool unitaire = c.x == 138;
        auto& m = h.addMemo(QString::fromUtf8(c.texte), QRectF(c.x, y0 + 6, c.w, unitaire ? 6.2 : 9));
        m.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        m.setWordWrap(true);
        m.setBold(true);
        if (unitaire) {
            auto& precision = h.addMemo(QStringLiteral("(Dernière valeur\nacquise)"), QRectF(c.x, y0 + 12.2, c.w, 4.2));
            precision.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            QFont petite = police;
            petite.setPointSizeF(5.5);
            precision.setFont(petite);
        }
    }
    auto& report = texteInv(h, QStringLiteral("Report"), 0, y0 + 16.5, 60);
    report.setBold(true);
    report.setName(QStringLiteral("report"));
    auto& reportMontant = h.addVariable(QStringLiteral("cumul"), VariableView::CarriedIn, QRectF(169, y0 + 16.5, 30, kLigneInv), masque);
    reportMontant.setAlignment(Qt::AlignRight | Qt::AlignTop);
    reportMontant.setBold(true);
    reportMontant.setName(QStringLiteral("reportMontant"));
    // The amount carried in has no meaning on page 1, so label and amount are hidden there. They
    // are looked up by the names set above, which must stay the same on both sides. The page
    // footer mirrors this: over three pages, "Report" shows on 2 and 3 and "A Reporter" on 1 and
    // 2.
    h.setBeforePrint([](BandEvent& e) {
        const bool suite = e.pageNumber() > 1;
        e.band().findItem(QStringLiteral("report"))->setVisible(suite);
        e.band().findItem(QStringLiteral("reportMontant"))->setVisible(suite);
    });
    // This sum is never reset and feeds the carried amounts and the grand total, while the next
    // one restarts with each account. With 10 and 15 on one account and 5 on another, the account
    // totals are 25 and 5 and the running sum ends at 30.
    r->addSum(QStringLiteral("cumul"), QStringLiteral("valeur"));
    r->addSum(QStringLiteral("compte"), QStringLiteral("valeur")).resetOnGroup(QStringLiteral("compte"));
    Group& g = r->addGroup(QStringLiteral("compte"), QStringLiteral("compte"));
    g.header().setHeight(0.6);
    // The group header holds just a thin rule that separates one account from the next.
    g.header().addLine(QLineF(0, 0.3, 284, 0.3), 0.1);
    Band& d = r->addBand(BandKind::Detail);
    d.setHeight(kLigneInv);
    d.addField(QStringLiteral("numero"), QRectF(0, 0, 22, kLigneInv));
    d.addField(QStringLiteral("designation"), QRectF(23, 0, 70, kLigneInv));
    d.addField(QStringLiteral("unite"), QRectF(94, 0, 20, kLigneInv));
    d.addField(QStringLiteral("nombre"), QRectF(115, 0, 22, kLigneInv), masque).setAlignment(Qt::AlignRight | Qt::AlignTop);
    d.addField(QStringLiteral("vu"), QRectF(138, 0, 30, kLigneInv), QStringLiteral("0,.000")).setAlignment(Qt::AlignRight | Qt::AlignTop);
    d.addField(QStringLiteral("valeur"), QRectF(169, 0, 30, kLigneInv), masque).setAlignment(Qt::AlignRight | Qt::AlignTop);
    d.addField(QStringLiteral("observations"), QRectF(231, 0, 53, kLigneInv));
    Band& pg = g.footer();
    pg.setHeight(kLigneInv);
    // The account total is printed under its own heading at x 200, clear of the line values at
    // 169, so the two are not read as one column.
    auto& tc = pg.addVariable(QStringLiteral("compte"), VariableView::Current, QRectF(200, 0, 30, kLigneInv), masque);
    tc.setAlignment(Qt::AlignRight | Qt::AlignTop);
    Band& pied = r->addBand(BandKind::PageFooter);
    pied.setHeight(6);
    auto& ar = texteInv(pied, QStringLiteral("A Reporter"), 0, 1, 60);
    ar.setBold(true);
    ar.setName(QStringLiteral("aReporter"));
    auto& arm = pied.addVariable(QStringLiteral("cumul"), VariableView::CarriedOut, QRectF(169, 1, 30, kLigneInv), masque);
    arm.setAlignment(Qt::AlignRight | Qt::AlignTop);
    arm.setBold(true);
    arm.setName(QStringLiteral("aReporterMontant"));
    // The last page has nothing to carry forward, and the grand total in the summary takes the
    // place of this line.
    pied.setBeforePrint([](BandEvent& e) {
        const bool suite = !e.isLastPage();
        e.band().findItem(QStringLiteral("aReporter"))->setVisible(suite);
        e.band().findItem(QStringLiteral("aReporterMontant"))->setVisible(suite);
    });
    Band& s = r->addBand(BandKind::Summary);
    // The taller band makes room for the signatures: the fourth row starts at 9 + 5 * 3 = 24 and
    // ends at 28.5, inside 32.
    s.setHeight(origine == 1 ? 32 : 8);
    s.addLine(QLineF(0, 0.5, 284, 0.5), 0.3);
    texteInv(s, QStringLiteral("Total Général"), 0, 1.5, 60).setBold(true);
    auto& tg = s.addVariable(QStringLiteral("cumul"), VariableView::Current, QRectF(169, 1.5, 30, kLigneInv), masque);
    tg.setAlignment(Qt::AlignRight | Qt::AlignTop);
    tg.setBold(true);
    if (origine == 1) {
        // For an agency the accountant signs as "Le Gestionnaire Comptable"; otherwise the manager
        // signs.
        const QStringList gauche{QStringLiteral("Certifié véritable : "),
                                 QStringLiteral("A ") + signatures.ville + QStringLiteral(", le ") + entete.Date(date),
                                 signatures.estAgence ? QStringLiteral("Le Gestionnaire Comptable, ")
                                                      : QStringLiteral("Le Gestionnaire, "),
                                 signatures.estAgence ? signatures.comptable : signatures.gestionnaire};
        // The single space keeps the rows level, facing the place and date on the left. Both lists
        // need exactly four entries because the loop indexes them together.
        const QStringList droite{QStringLiteral("Vu et vérifié : "), QStringLiteral(" "), QStringLiteral("L'Ordonnateur, "),
                                 signatures.chefEtablissement};
        for (int i = 0; i < 4; ++i) {
            texteInv(s, gauche[i], 20, 9 + 5 * i, 100);
            texteInv(s, droite[i], 170, 9 + 5 * i, 100);
        }
    }
    return r;
}

// The preview callback must not return before printing is over, since the outcome is read straight
// after it. A preview closed without printing leaves the edition flag as it was.
void TdmInventaireAPPRO::Imprimer(int origine, const TEntetePage& entete, const SignaturesInventaire& signatures,
                                  const ledger::TApercu& apercu, bool* imprime) {
    const auto lignes = RechercherDonnneesReport();
    auto etat = CreerEtatInventaire(lignes, origine, DateInventaire(origine), entete, signatures);
    bool fait = false;
    // The connection has to be made before the callback runs, or the completion signal would be
    // missed.
    QObject::connect(etat.get(), &Report::printingCompleted, [&fait] { fait = true; });
    apercu(*etat);
    // Reported before the flag is updated, so the caller knows the print took place even if that
    // update throws. The pointer may be null when the caller does not need the answer.
    if (imprime) *imprime = fait;
    if (fait) MajFlagInventaire();
}

}  // namespace qor::ledrin::handover
