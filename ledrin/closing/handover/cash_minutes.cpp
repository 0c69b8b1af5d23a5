/*
 * Loads, checks, saves and prints the cash count of an establishment together with the other
 * values it holds. A dialog loads the denominations and active values and calls
 * MemoriserChargement, whose fingerprint Enregistrer compares inside its transaction before
 * writing anything. The count is stored only if it equals the cash account balance. For printing,
 * Imprimer reads everything again into one plain structure, CreerEtatPVCaisse lays it out without
 * touching the database, and ApresImpression sets the edition flag once the printing is done.
 */
#include "ledrin/closing/handover/cash_minutes.h"

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/report/data_source.h"
#include "platform/report/report.h"
#include "platform/text/formats.h"

namespace qor::ledrin::handover {

namespace {
const QString kEtab = QStringLiteral("ETABLISSEMENT_ID");
const QString kModifiee = QStringLiteral(
    "Les informations que vous manipulez ont été modifiées par un autre utilisateur et ne peuvent pas être sauvegardées.");
const QString kDifferent = QStringLiteral("Le total du numéraire est différent du solde de compte caisse.");
}  // namespace

// Turns a euro denomination into the suffix of its entry field. Values under 1 are written in
// cents on three digits, so 0.50 gives "050" and cannot be taken for "50". An unknown value gives
// an empty string, which OuvrirNumeraires turns into a refusal.
QString SuffixeEuro(Currency v) {
    static const char* const suffixes[] = {"500", "200", "100", "50", "20", "10", "5", "2", "1",
                                           "050", "020", "010", "005", "002", "001"};
    static const char* const valeurs[] = {"500", "200", "100", "50", "20", "10", "5", "2", "1",
                                          "0.5", "0.2", "0.1", "0.05", "0.02", "0.01"};
    // The two tables run in parallel, so a new denomination needs an entry at the same place in
    // both and a higher bound here. Index 9, for example, pairs 0.5 with "050".
    for (int i = 0; i < 15; ++i)
        if (v == *Currency::parse(QString::fromLatin1(valeurs[i]))) return QString::fromLatin1(suffixes[i]);
    return {};
}

// Francs have whole denominations only, so the suffix is the number itself; anything else gives an
// empty string.
QString SuffixeFranc(Currency v) {
    for (int f : {10000, 5000, 1000, 500, 100, 50, 20, 10, 5, 2, 1})
        if (v == Currency::fromUnits(f)) return QString::number(f);
    return {};
}

// Returns the number of the message to show, or 0 when the line is good. The label is checked
// first, so a blank line with no amount gives 570; an amount of zero or below gives 571.
int ControlerValeurActive(const QString& libelle, Currency montant) {
    if (libelle.trimmed().isEmpty()) return 570;
    if (montant <= Currency()) return 571;
    return 0;
}

// Gives 0 for any origin other than 0, 2 outside an agency, and for an agency 0 when the
// handover's motive is 'C', otherwise 1, also when no handover is found. The result matters later:
// 0 submits printing to ControlerPVCaisse and can widen the establishments printed, and
// Enregistrer picks the balance by it.
int TdmPVCaisse::Portee(int origine) {
    if (origine != 0) return 0;
    if (!contexte_.EstAgence()) return 2;
    int portee = 1;
    dm_.LectureCoherente([&] {
        const auto p = SelectionnerInfoPassation(contexte_.etablissementId);
        portee = p && p->motif == QLatin1Char('C') ? 0 : 1;
    });
    return portee;
}

// Returns the denominations of the currency in use, largest first, each with its stored count if
// there is one. If a single denomination has no entry field the whole list is dropped, and refus,
// when given, names all those concerned.
std::vector<Numeraire> TdmPVCaisse::OuvrirNumeraires(QString* refus) {
    const bool franc = contexte_.codeMetropole == QLatin1Char('T');
    std::vector<Numeraire> r;
    QStringList sansChamp;
    dm_.LectureCoherente([&] {
        // The establishment is tested in the join and not in the WHERE, so that a denomination it
        // has never counted still comes back, with a null NOMBRE.
        auto q = db::OpenStatement(
            connexion(),
            QStringLiteral("SELECT N.NUMERAIRE_ID, N.BILLET_PIECE, N.VALEUR_UNITAIRE, P.NOMBRE, X.LIBELLE FROM NUMERAIRES N "
                           "LEFT JOIN PVCAISSE P ON P.NUMERAIRE_ID = N.NUMERAIRE_ID AND P.ETABLISSEMENT_ID = "
                           ":ETABLISSEMENT_ID LEFT JOIN EXPRESSIONS_EURO X ON X.EXPRESSION_EURO_ID = N.EXPRESSION WHERE "
                           "N.EXPRESSION = :Z ORDER BY N.VALEUR_UNITAIRE DESC"),
            {{kEtab, contexte_.etablissementId}, {QStringLiteral("Z"), franc ? QStringLiteral("TOM") : QStringLiteral("EUR")}});
        for (q->First(); !q->Eof(); q->Next()) {
            Numeraire n;
            n.numeraireId = q->Fields(0).AsLargeInt();
            const QString bp = q->Fields(1).AsString();
            n.billetPiece = bp.isEmpty() ? QChar() : bp.at(0);
            n.valeurUnitaire = q->Fields(2).AsCurrency();
            // Left unset for a null, which keeps "never counted" apart from a stored count of 0.
            if (!q->Fields(3).IsNull()) n.nombre = q->Fields(3).AsInteger();
            n.devise = q->Fields(4).IsNull() ? QString() : q->Fields(4).AsString().trimmed();
            n.suffixe = franc ? SuffixeFranc(n.valeurUnitaire) : SuffixeEuro(n.valeurUnitaire);
            // The loop goes on after an unknown denomination so that the text can list them all,
            // as id and value.
            if (n.suffixe.isEmpty())
                sansChamp << QStringLiteral("%1 (%2)").arg(n.numeraireId).arg(n.valeurUnitaire.toString(2));
            r.push_back(n);
        }
    });
    if (!sansChamp.isEmpty()) {
        // A denomination the dialog cannot count would leave the count short of the cash it holds.
        if (refus)
            *refus = QStringLiteral("Les numéraires suivants n'ont pas de zone de saisie : ") +
                     sansChamp.join(QStringLiteral(", ")) + QLatin1Char('.');
        return {};
    }
    return r;
}

std::vector<TValeurActive> TdmPVCaisse::ChargerValeursActives() {
    std::vector<TValeurActive> r;
    dm_.LectureCoherente([&] {
        auto q = db::OpenStatement(connexion(),
                                   QStringLiteral("SELECT VALEUR_ACTIVE_ID, LIBELLE, MONTANT FROM VALEURS_ACTIVES WHERE "
                                                  "ETABLISSEMENT_ID = :ETABLISSEMENT_ID ORDER BY VALEUR_ACTIVE_ID"),
                                   {{kEtab, contexte_.etablissementId}});
        for (q->First(); !q->Eof(); q->Next()) {
            TValeurActive v;
            // State 3 means as stored: Enregistrer writes nothing for such a line unless its state
            // is changed.
            v.etat = 3;
            v.valeurActiveId = q->Fields(0).AsLargeInt();
            v.libelle = q->Fields(1).AsString().trimmed();
            v.montant = q->Fields(2).AsCurrency();
            r.push_back(v);
        }
    });
    return r;
}

// Takes the fingerprint of the stored count and active values, to be called when they are loaded.
// The fixed ORDER BY matters: the same rows in another order could look like a change.
void TdmPVCaisse::MemoriserChargement() {
    const db::NamedValues etab{{kEtab, contexte_.etablissementId}};
    empreinte_.Charger(
        connexion(),
        {{QStringLiteral("SELECT NUMERAIRE_ID, NOMBRE FROM PVCAISSE WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID ORDER BY "
                         "NUMERAIRE_ID"),
          etab},
         {QStringLiteral("SELECT VALEUR_ACTIVE_ID, LIBELLE, MONTANT FROM VALEURS_ACTIVES WHERE ETABLISSEMENT_ID = "
                         ":ETABLISSEMENT_ID ORDER BY VALEUR_ACTIVE_ID"),
          etab}});
}

// Saves the count and the active values in one transaction. Message 483 means the total is not the
// balance, 240 that someone else changed the data; in both cases valeurs is left as it was. On
// success it holds the stored lines with their new ids. Other exceptions go through to the caller.
ResultatPVCaisse TdmPVCaisse::Enregistrer(int portee, const std::vector<CompteNumeraire>& comptes,
                                          std::vector<TValeurActive>& valeurs) {
    ResultatPVCaisse r;
    const QString& etab = contexte_.etablissementId;
    // New ids wait here, so the caller's lines are untouched if the transaction fails.
    std::vector<std::int64_t> nouveaux(valeurs.size(), 0);
    try {
        TransactionGuard tg(dm_);
        // Read for its lock, not its result: a second save for the same establishment waits here.
        // Taken after the check below, it would let another save slip in between the check and the
        // writes.
        db::Exists(connexion(), QStringLiteral("SELECT 1 FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID FOR UPDATE"),
                   {{kEtab, etab}});
        // Optional callback, run with the lock held and before the fingerprint is checked.
        if (sonde) sonde();
        empreinte_.Verifier(connexion(), kModifiee);
        Currency total;
        // Unit values come from the database and not from the caller. Three notes of 50 and two
        // coins of 0.50 make 151.00. A denomination missing from comptes adds nothing, so the
        // caller must pass the whole count.
        for (const CompteNumeraire& c : comptes)
            total += db::ScalarCurrency(connexion(), QStringLiteral("SELECT VALEUR_UNITAIRE FROM NUMERAIRES WHERE NUMERAIRE_ID = :N"),
                                        {{QStringLiteral("N"), c.numeraireId}}) *
                     c.nombre;
        r.solde = SoldeCaisse(portee != 0, etab);
        // The match must be exact. Nothing has been written at this point and the return comes
        // before Commit; r.solde tells the caller which balance was expected.
        if (total != r.solde) {
            r.message = 483;
            r.texte = kDifferent;
            return r;
        }
        for (const CompteNumeraire& c : comptes) {
            // stocke says whether the count already has a row, and so chooses between UPDATE and
            // INSERT.
            if (c.stocke) {
                db::Run(connexion(),
                        QStringLiteral("UPDATE PVCAISSE SET NOMBRE = :NOMBRE WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID "
                                       "AND NUMERAIRE_ID = :N"),
                        {{kEtab, etab}, {QStringLiteral("N"), c.numeraireId}, {QStringLiteral("NOMBRE"), c.nombre}});
            } else {
                // Counted by another user since the load: the key refuses this count, his stands.
                db::Run(connexion(),
                        QStringLiteral("INSERT INTO PVCAISSE (ETABLISSEMENT_ID, NUMERAIRE_ID, AGENCE_ID, NOMBRE) VALUES "
                                       "(:ETABLISSEMENT_ID, :N, :A, :NOMBRE)"),
                        {{kEtab, etab}, {QStringLiteral("N"), c.numeraireId}, {QStringLiteral("A"), contexte_.agence},
                         {QStringLiteral("NOMBRE"), c.nombre}});
            }
        }
        for (std::size_t i = 0; i < valeurs.size(); ++i) {
            const TValeurActive& v = valeurs[i];
            // The state of a line decides its statement: 0 inserts, 1 deletes, 2 updates, and 3,
            // as loaded, writes nothing.
            switch (v.etat) {
                case 0:
                    nouveaux[i] = dm_.GetNewId();
                    db::Run(connexion(),
                            QStringLiteral("INSERT INTO VALEURS_ACTIVES (VALEUR_ACTIVE_ID, ETABLISSEMENT_ID, AGENCE_ID, "
                                           "LIBELLE, MONTANT) VALUES (:ID, :ETABLISSEMENT_ID, :A, :L, :M)"),
                            {{QStringLiteral("ID"), nouveaux[i]}, {kEtab, etab}, {QStringLiteral("A"), contexte_.agence},
                             {QStringLiteral("L"), v.libelle.trimmed()}, {QStringLiteral("M"), v.montant}});
                    break;
                case 1:
                    // A line typed and then removed before any save has no row to delete.
                    if (v.valeurActiveId > 0)
                        db::Run(connexion(), QStringLiteral("DELETE FROM VALEURS_ACTIVES WHERE VALEUR_ACTIVE_ID = :ID"),
                                {{QStringLiteral("ID"), v.valeurActiveId}});
                    break;
                case 2:
                    db::Run(connexion(),
                            QStringLiteral("UPDATE VALEURS_ACTIVES SET LIBELLE = :L, MONTANT = :M WHERE VALEUR_ACTIVE_ID = :ID"),
                            {{QStringLiteral("L"), v.libelle.trimmed()}, {QStringLiteral("M"), v.montant},
                             {QStringLiteral("ID"), v.valeurActiveId}});
                    break;
                default: break;
            }
        }
        tg.Commit();
    } catch (const EEnregistrementModifie&) {
        // The fingerprint check, a concurrency error, a database conflict and a duplicate key all
        // get the same answer, because for the user the cure is the same: load again.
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
    } catch (const db::DbDuplicateKey&) {
        // This is where the INSERT into PVCAISSE ends up when another user has already counted the
        // same denomination.
        r.message = 240;
        r.texte = kModifiee;
        return r;
    }
    // Reached only after the commit. Lines in states 3, 1 and 0 become two lines, the second with
    // its new id, both in state 3, so a second save would not insert them again.
    std::vector<TValeurActive> restent;
    for (std::size_t i = 0; i < valeurs.size(); ++i) {
        TValeurActive v = valeurs[i];
        if (v.etat == 1) continue;
        if (v.etat == 0) v.valeurActiveId = nouveaux[i];
        v.etat = 3;
        restent.push_back(v);
    }
    valeurs = restent;
    r.enregistre = true;
    return r;
}

// Gives one line per account that has the function code, with its balance as the amount; no such
// account gives an empty list.
std::vector<TValeurInactive> TdmPVCaisse::ChargerValeursInactives(const QString& etab, const QString& fonction) {
    std::vector<TValeurInactive> r;
    for (const MouvementCompte& m : SelectionnerMouvements(TypeSelection::Fonction, etab, fonction))
        r.push_back({etab, m.libelle, m.numero, m.compteId, CalculerSolde(2, m.debit, m.credit)});
    return r;
}

// Adds up the balances of the PCHAR accounts, zero if there are none. CalculerSolde is called with
// 1 here and with 2 for the inactive values, so the two amounts are not computed the same way.
Currency TdmPVCaisse::SoldeCrediteurPCHAR() {
    Currency s;
    for (const MouvementCompte& m :
         SelectionnerMouvements(TypeSelection::Fonction, contexte_.etablissementId, QStringLiteral("PCHAR")))
        s += CalculerSolde(1, m.debit, m.credit);
    return s;
}

// An agency is itself a row of ETABLISSEMENTS, so its id is used as the key.
QString TdmPVCaisse::NomComptableAgence(const QString& agenceId) {
    return db::ScalarString(connexion(),
                            QStringLiteral("SELECT COMPTABLE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID"),
                            {{kEtab, agenceId}})
        .trimmed();
}

// Only scope 0 is subject to the check; the others may print without any read. Imprimer makes the
// same test itself.
bool TdmPVCaisse::PeutImprimer(int portee) {
    bool ok = true;
    if (portee == 0) dm_.LectureCoherente([&] { ok = ControlerPVCaisse(false); });
    return ok;
}

// A preview closed without printing leaves the edition flag alone. The flag has its own short
// transaction, opened after the preview, so nothing stays locked while the user looks at it.
void TdmPVCaisse::ApresImpression(bool imprime) {
    if (!imprime) return;
    TransactionGuard tg(dm_);
    MajFlagEdition(dpPVCaisse, true, contexte_.etablissementId);
    tg.Commit();
}

}  // namespace qor::ledrin::handover

namespace qor::ledrin::handover {

using namespace report;

namespace {
constexpr double kL = 4.5;
// Adds one line of text aligned to the top and returns it, so that the caller can make it bold.
TextItem& t(Band& b, const QString& s, double x, double y, double w, Qt::Alignment a = Qt::AlignLeft) {
    TextItem& i = b.addText(s, QRectF(x, y, w, kL));
    i.setAlignment(a | Qt::AlignTop);
    return i;
}
}  // namespace

// Builds the report from the given data alone. The denominations are the data rows; the active and
// inactive values are written one under the other in the summary band, whose height is therefore
// known only at the end.
std::unique_ptr<Report> CreerEtatPVCaisse(const EditionPVCaisse& e, const TEntetePage& entete) {
    auto r = std::make_unique<Report>();
    r->pageSetup().orientation = Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    r->setTitle(QStringLiteral("Aperçu avant impression du PV de caisse."));
    r->setDocumentName(QStringLiteral("PV de caisse"));
    r->setPrintDate(entete.dateTravail);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    const QString masque = entete.masqueMontant.isEmpty() ? MasqueMontantEdition() : entete.masqueMontant;
    auto source = std::make_unique<TableDataSource>(
        QStringList{"bp", "nombre", "valeur", "devise", "montant", "etablissement", "solde"});
    int n = 0;
    for (const Numeraire& x : e.numeraires) {
        const int nombre = x.nombre.value_or(0);
        QString devise = e.franc ? QStringLiteral("Franc") : x.devise.left(1).toUpper() + x.devise.mid(1);
        // The plural follows the unit value and not the quantity: 2 takes an "s", 1 and 0.50 do
        // not.
        if (x.valeurUnitaire > Currency::fromUnits(1)) devise += QLatin1Char('s');
        // The establishments share the rows of the denominations without being related to them:
        // the n-th row shows the n-th establishment at its right. With 15 denominations and 3
        // establishments, the last 12 rows leave these cells empty.
        const bool ligneEtab = n < static_cast<int>(e.etablissements.size());
        // The quantity stays blank when it is 0 or when quantities are not wanted, but the amount
        // is still value x count.
        source->addRow({QString(x.billetPiece), e.quantites && nombre != 0 ? QVariant(nombre) : QVariant(),
                        QVariant::fromValue(x.valeurUnitaire), devise, QVariant::fromValue(x.valeurUnitaire * nombre),
                        ligneEtab ? e.etablissements[static_cast<std::size_t>(n)].first : QString(),
                        ligneEtab ? QVariant::fromValue(e.etablissements[static_cast<std::size_t>(n)].second) : QVariant()});
        ++n;
    }
    r->setDataSource(std::move(source));
    Band& h = AjouterEntetePage(*r, entete, e.titre, QStringLiteral("Exercice : "), TStyleEntete::EtatPassation);
    const double y0 = h.height();
    // Extends the page header below what AjouterEntetePage put there, for three lines starting at
    // y0, y0 + 5 and y0 + 10.
    h.setHeight(y0 + 15);
    t(h, e.sousTitre, 40, y0, 204, Qt::AlignHCenter).setBold(true);
    t(h, QStringLiteral("DE ") + e.comptable + QStringLiteral(", AGENT COMPTABLE"), 40, y0 + 5, 204, Qt::AlignHCenter).setBold(true);
    t(h, QStringLiteral("NUMERAIRE"), 0, y0 + 10, 60).setBold(true);
    // The summary band fetches this sum by the name "total", so both names must change together.
    r->addSum(QStringLiteral("total"), QStringLiteral("montant"));
    // The rows keep the order they were loaded in, by falling unit value; nothing here sorts them
    // by "bp".
    Group& g = r->addGroup(QStringLiteral("bp"), QStringLiteral("bp"));
    g.header().setHeight(kL + 1);
    auto& entG = g.header().addComputed(
        [](const RenderContext& c) {
            return ComputedValue(c.text(QStringLiteral("bp")) == QLatin1String("B") ? QStringLiteral("BILLETS : ")
                                                                                     : QStringLiteral("PIECES : "));
        },
        QRectF(0, 0.5, 40, kL));
    entG.setBold(true);
    Band& d = r->addBand(BandKind::Detail);
    d.setHeight(kL);
    d.addField(QStringLiteral("nombre"), QRectF(10, 0, 20, kL)).setAlignment(Qt::AlignRight | Qt::AlignTop);
    t(d, QStringLiteral("de"), 32, 0, 8);
    d.addField(QStringLiteral("valeur"), QRectF(40, 0, 25, kL), masque).setAlignment(Qt::AlignRight | Qt::AlignTop);
    d.addField(QStringLiteral("devise"), QRectF(67, 0, 25, kL));
    d.addField(QStringLiteral("montant"), QRectF(95, 0, 30, kL), masque).setAlignment(Qt::AlignRight | Qt::AlignTop);
    d.addField(QStringLiteral("etablissement"), QRectF(140, 0, 90, kL));
    auto& libSolde = d.addComputed(
        [](const RenderContext& c) {
            // The label follows the establishment cell, so rows without one do not show a lone
            // "Solde 531 = ".
            return ComputedValue(c.text(QStringLiteral("etablissement")).isEmpty() ? QString() : QStringLiteral("Solde 531 = "));
        },
        QRectF(232, 0, 22, kL));
    (void)libSolde;
    d.addField(QStringLiteral("solde"), QRectF(254, 0, 30, kL), masque).setAlignment(Qt::AlignRight | Qt::AlignTop);
    Band& s = r->addBand(BandKind::Summary);
    double y = 1;
    // Writes at the current height and then moves y down one line. Direct calls to t leave y
    // alone, which is how several texts share a line.
    const auto ligne = [&](const QString& a, double x = 0, double w = 200) { t(s, a, x, y, w); y += kL; };
    s.addLine(QLineF(0, 0.5, 284, 0.5), 0.3);
    t(s, QStringLiteral("TOTAL"), 60, y, 30).setBold(true);
    auto& tot = s.addVariable(QStringLiteral("total"), VariableView::Current, QRectF(95, y, 30, kL), masque);
    tot.setAlignment(Qt::AlignRight | Qt::AlignTop);
    tot.setBold(true);
    // The note on the agency's cash takes precedence over the 531 caption and needs two lines; y
    // moves by the same amount whichever is printed.
    if (e.numeraireAgence) {
        t(s, QStringLiteral("Numéraire détaillé dans la caisse"), 140, y, 90);
        t(s, QStringLiteral("de l'agence comptable"), 140, y + kL, 90);
    } else if (e.solde531) {
        t(s, QStringLiteral("Solde des comptes 531"), 140, y, 90);
    }
    y += 2 * kL + 3;
    ligne(QStringLiteral("VALEURS ACTIVES DETENUES PAR L'AGENT COMPTABLE"));
    // The values below are not rows of the data source, so their totals are added up here and not
    // by the report's own sums.
    Currency totalActives, totalInactives;
    for (const TValeurActive& v : e.actives) {
        ligne(QStringLiteral("- ") + v.libelle + QLatin1Char(' ') + formatMask(v.montant, masque));
        totalActives += v.montant;
    }
    ligne(QStringLiteral("TOTAL ") + formatMask(totalActives, masque));
    y += 2;
    ligne(QStringLiteral("VALEURS INACTIVES DETENUES PAR L'AGENT COMPTABLE"));
    for (const TValeurInactive& v : e.inactives) {
        ligne(QStringLiteral("- ") + v.numero + QLatin1Char(' ') + v.libelle + QLatin1Char(' ') + formatMask(v.montant, masque));
        totalInactives += v.montant;
    }
    ligne(QStringLiteral("TOTAL ") + formatMask(totalInactives, masque));
    ligne(QStringLiteral("Solde créditeur des comptes 863 = ") + formatMask(e.soldePCHAR, masque));
    if (e.signatures) {
        y += 3;
        ligne(QStringLiteral("à ") + e.ville);
        ligne(QStringLiteral("le ") + entete.Date(e.date));
        t(s, QStringLiteral("L'Agent comptable"), 20, y, 100);
        t(s, QStringLiteral("L'Ordonnateur"), 170, y, 100);
        y += kL;
        t(s, e.comptable, 20, y, 100);
        t(s, e.chefEtablissement, 170, y, 100);
        y += kL;
    }
    // Set last because it depends on the number of lines. With no values and no signatures y ends
    // at 37.5 and the band is 39.5 high; each value adds 4.5.
    s.setHeight(y + 2);
    return r;
}

// Returns false only when the check refuses, before any report is built and without touching
// imprime. True means that the preview ran; imprime then tells whether printing was completed.
bool TdmPVCaisse::Imprimer(int origine, int portee, const TEntetePage& entete, const ledger::TApercu& apercu,
                           bool* imprime) {
    EditionPVCaisse e;
    bool accord = true;
    dm_.LectureCoherente([&] {
        if (portee == 0) accord = ControlerPVCaisse(false);
        // This leaves the lambda only; accord is tested again after the read to leave the method.
        if (!accord) return;
        const QString& etab = contexte_.etablissementId;
        e.franc = contexte_.codeMetropole == QLatin1Char('T');
        const bool changementCarte = TdmPassationMod::SelectionnerInfoPassation(etab).has_value() &&
                                     TdmPassationMod::SelectionnerInfoPassation(etab)->motif == QLatin1Char('A');
        // Quantities are left out in one case only: scope 2 with a handover motive other than 'A',
        // or no handover at all.
        e.quantites = !(portee == 2 && !changementCarte);
        // Needs an establishment that is not an agency, while solde531 needs an agency, so the two
        // captions never come together.
        e.numeraireAgence = !contexte_.EstAgence() && !changementCarte;
        e.solde531 = contexte_.EstAgence();
        e.signatures = origine == 1;
        // Origin 0 dates the minutes from the handover, any other origin from the working date.
        if (origine == 0) {
            if (const auto p = SelectionnerInfoPassation(etab)) e.date = p->dateRemiseService.date();
        } else {
            e.date = contexte_.dateTravail;
        }
        const QString date = entete.Date(e.date);
        e.titre = (contexte_.EstAgence() ? QStringLiteral("PROCES-VERBAL DE CAISSE ET DE PORTEFEUILLE A LA DATE DU ")
                                         : QStringLiteral("PROCES VERBAL DE CAISSE ET DE PORTEFEUILLE A LA DATE DU ")) +
                  date;
        if (contexte_.EstAgence())
            e.sousTitre = QStringLiteral("DES VALEURS EXISTANT DANS LA CAISSE ET DANS LE PORTEFEUILLE");
        e.comptable = NomComptableAgence(contexte_.agence);
        auto info = db::OpenStatement(connexion(),
                                      QStringLiteral("SELECT VILLE, CHEF_ETABLISSEMENT FROM ETABLISSEMENTS WHERE "
                                                     "ETABLISSEMENT_ID = :ETABLISSEMENT_ID"),
                                      {{kEtab, etab}});
        if (!info->IsEmpty()) {
            e.ville = info->Fields(0).AsString().trimmed();
            e.chefEtablissement = info->Fields(1).AsString().trimmed();
        }
        // An agency at scope 0 lists all the establishments attached to it that have COMPTA_GENE
        // at 'O' and a type other than 3, a null type counting as 0. In the other cases only the
        // current establishment is read. The same condition chooses the text and the value of :A,
        // so both must change together.
        auto etabs = db::OpenStatement(
            connexion(),
            contexte_.EstAgence() && portee == 0
                ? QStringLiteral("SELECT ETABLISSEMENT_ID, PATRONYME FROM ETABLISSEMENTS WHERE AGENCE_ID = :A AND "
                                 "COMPTA_GENE = 'O' AND COALESCE(TYPE_STRUCTURE, 0) <> 3 ORDER BY ETABLISSEMENT_ID")
                : QStringLiteral("SELECT ETABLISSEMENT_ID, PATRONYME FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :A"),
            {{QStringLiteral("A"), contexte_.EstAgence() && portee == 0 ? contexte_.agence : etab}});
        for (etabs->First(); !etabs->Eof(); etabs->Next()) {
            const QString id = etabs->Fields(0).AsString().trimmed();
            e.etablissements.push_back({id + QStringLiteral(" - ") + etabs->Fields(1).AsString().trimmed(), SoldeCaisse(true, id)});
        }
    });
    if (!accord) return false;
    // These two open their own consistent read, so they stand outside the blocks around them.
    e.numeraires = OuvrirNumeraires();
    e.actives = ChargerValeursActives();
    // The methods called here open no read of their own, so one block gives them all the same view
    // of the accounts. The TVALP accounts are printed before the TVALC ones.
    dm_.LectureCoherente([&] {
        for (const char* f : {"TVALP", "TVALC"})
            for (TValeurInactive& v : ChargerValeursInactives(contexte_.etablissementId, QString::fromLatin1(f)))
                e.inactives.push_back(v);
        e.soldePCHAR = SoldeCrediteurPCHAR();
    });
    auto etat = CreerEtatPVCaisse(e, entete);
    bool fait = false;
    // fait is a local captured by reference, and the report dies with this method, so apercu must
    // return only once the preview is over.
    QObject::connect(etat.get(), &Report::printingCompleted, [&fait] { fait = true; });
    apercu(*etat);
    if (imprime) *imprime = fait;
    ApresImpression(fait);
    return true;
}

}  // namespace qor::ledrin::handover
