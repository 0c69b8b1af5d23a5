/*
 * Provides the base fixture and helpers with which tests fill a cash office, validate its days and
 * read the result back. SetUp empties the office's rows and seeds its receipts' side; recette,
 * depense and autre then save operations through the programs' modules, valider closes a day over
 * them, and the static readers query the tables. The rows live in the database under fixed keys,
 * so ViderValidation runs both before and after each test.
 */
#pragma once
// What the closing's tests share: the fixture's cash office with both sides (cash, cheques, the
// deposit account, holiday vouchers and cards; receipt natures on 700 and 471, the expense natures
// on 600), documents entered through the programs' own modules, a whole validation, and readers.
#include <thread>

#include "db/testing/books_balanced.h"
#include "framework/message_dialog.h"
#include "framework/transaction_guard.h"
#include "vavuv/closing/day_validation.h"
#include "vavuv/expenses/expenses.h"
#include "vavuv/expenses/tests/support_depenses.h"
#include "vavuv/operations/operations.h"
#include "vavuv/receipts/receipts.h"

namespace journees_test {

using namespace depenses_test;
using namespace qor::vavuv::closing;
using qor::vavuv::operations::Colonne;
using qor::vavuv::operations::TdmOperationsRegies;
using qor::vavuv::operations::TGroupeOperation;


// The text must be a well-formed amount, since the parse result is dereferenced without a test.
inline Currency M(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }

// Fixed keys let a test name a means of payment or a nature without looking it up; installer
// inserts the first four of these and the three natures below.
inline constexpr long long kChq = 993100011, kDepot = 993100012, kVac = 993100013, kCarteRec = 993100014, kBanque = 993100015;
inline constexpr long long kRepas = 993200011, kCantine = 993200012, kDivers = 993200013;

// Removes lines before their headers, because a line is tied to the cash office only through the
// header it joins: with the header gone, the DELETE would no longer find it.
inline void ViderValidation() {
    const QString des = QStringLiteral("VAVUV_ID = %1").arg(kRegie);
    Sql(QStringLiteral("DELETE L FROM LIGNES_ECRITURES_REGIES L JOIN ECRITURES_REGIES E ON E.ECRITURE_VAVUV_ID = "
                       "L.ECRITURE_VAVUV_ID WHERE E.%1").arg(des));
    Sql(QStringLiteral("DELETE FROM ECRITURES_REGIES WHERE %1").arg(des));
    Sql(QStringLiteral("DELETE L FROM LIGNES_AUTRES_OPERATIONS L JOIN AUTRES_OPERATIONS_REGIES A ON A.AUTRE_OPERATION_VAVUV_ID "
                       "= L.AUTRE_OPERATION_VAVUV_ID JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = A.OPERATION_VAVUV_ID "
                       "WHERE O.%1").arg(des));
    Sql(QStringLiteral("DELETE A FROM AUTRES_OPERATIONS_REGIES A JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = "
                       "A.OPERATION_VAVUV_ID WHERE O.%1").arg(des));
    Sql(QStringLiteral("DELETE L FROM LIGNES_RECETTES_REGIES L JOIN RECETTES_REGIES R ON R.RECETTE_REGIE_ID = "
                       "L.RECETTE_VAVUV_ID WHERE R.%1").arg(des));
    Sql(QStringLiteral("DELETE FROM RECETTES_REGIES WHERE %1").arg(des));
    Sql(QStringLiteral("DELETE FROM BORDEREAUX_CHEQUES_REGIES WHERE %1").arg(des));
    ViderDepenses();
    // The operations are detached from their day and journal first, so that none still points at a
    // row the next two statements delete.
    Sql(QStringLiteral("UPDATE OPERATIONS_REGIES SET JOURNEE_ID = NULL, JOURNAL_GENERAL_VAVUV_ID = NULL WHERE %1").arg(des));
    Sql(QStringLiteral("DELETE FROM JOURNAUX_GENERAUX_REGIES WHERE %1").arg(des));
    Sql(QStringLiteral("DELETE FROM JOURNEES WHERE %1").arg(des));
}

class Validation : public DepensesBase {
  protected:
    Poste poste;
    // The working date the documents and validations are made on.
    SessionContext jourTravail = Contexte();
    qor::ScriptedMessageDialog boite;
    // Declared after `boite`, which it refers to, so that it is also destroyed before it.
    std::unique_ptr<qor::ScopedMessageDialog> portee;

    void SetUp() override {
        // Runs ahead of the base set-up to clear what a run that stopped before its TearDown may
        // have left; otherwise the fixed keys would collide on insertion.
        ViderValidation();
        DepensesBase::SetUp();
        portee = std::make_unique<qor::ScopedMessageDialog>(boite);
        // Comes last because it updates rows of the advances' side and of the means of payment,
        // which must exist by then: an UPDATE that matches nothing would pass unnoticed.
        installer();
    }
    void installer() {
        Sql(QStringLiteral("INSERT INTO REGIES_RECETTES (VAVUV_ID, FONDS_CAISSE_MAX, PERIODICITE_RECETTES, DATE_RECEPTION) "
                           "VALUES (%1, 100, 60, '2018-05-01')").arg(kRegie));
        Sql(QStringLiteral("UPDATE REGIES_AVANCES SET PERIODICITE_AVANCE = 60, DATE_RECEPTION = '2018-05-01' WHERE VAVUV_ID = %1")
                .arg(kRegie));
        // Opens the means kNum to the receipts' side too, so that recette and depense can both use
        // it.
        Sql(QStringLiteral("UPDATE MOYENS_REGLEMENTS_REGIES SET VAVUV_RECETTE_ID = %1 WHERE MOYEN_REGLEMENT_VAVUV_ID = %2")
                .arg(kRegie).arg(kNum));
        const struct {
            long long id;
            const char* ref;
            int compte;
        } moyens[] = {{kChq, "CBENC", 5112}, {kDepot, "DEPOTT", 5151}, {kVac, "CHVAC", 5113}, {kCarteRec, "CARREC", 5115}};
        // Each means is attached to the receipts' and the advances' side at once, %2 being the
        // same office three times; its reference also serves as its code.
        for (const auto& m : moyens)
            Sql(QStringLiteral("INSERT INTO MOYENS_REGLEMENTS_REGIES (MOYEN_REGLEMENT_VAVUV_ID, VAVUV_ID, VAVUV_RECETTE_ID, "
                               "VAVUV_AVANCE_ID, VAVUV_COMPTE_ID, MOYEN_REGLEMENT_REFERENCE_ID, CODE, LIBELLE) VALUES "
                               "(%1, %2, %2, %2, %3, '%4', '%4', 'Moyen')")
                    .arg(m.id).arg(kRegie).arg(Compte(m.compte)).arg(QLatin1String(m.ref)));
        // The placeholders are filled in the order of their numbers, not of their place in the
        // text: the three keys, the office, then accounts 700 and 471. The accounts and codes must
        // agree with those recette puts on its lines.
        Sql(QStringLiteral("INSERT INTO NATURES_RECETTES_REGIES (NATURE_RECETTE_VAVUV_ID, VAVUV_ID, VAVUV_COMPTE_ID, CODE, LIBELLE) "
                           "VALUES (%1, %4, %5, 'REPAS', 'Repas'), (%2, %4, %5, 'CANT', 'Cantine'), (%3, %4, %6, 'DIVERS', 'Divers')")
                .arg(kRepas).arg(kCantine).arg(kDivers).arg(kRegie).arg(Compte(700)).arg(Compte(471)));
    }
    void TearDown() override {
        // The scripted dialog is withdrawn before the rows are removed, the reverse of SetUp.
        portee.reset();
        ViderValidation();
        DepensesBase::TearDown();
    }

    qor::vavuv::TVavuv regie() { return RegieTypee(); }

    // A receipt by `moyen` of these (nature, amount) lines; its operation.
    long long recette(std::initializer_list<std::pair<long long, const char*>> lignes, long long moyen = kChq) {
        qor::vavuv::receipts::TdmRecetteRegisseur dm(*poste.dm, jourTravail, regie());
        qor::vavuv::receipts::TRecette r;
        r.moyenReglementId = moyen;
        // Just two cases: cheques go to 5112 and any other means to 531, including those installer
        // set up on another account.
        r.vavuvCompteId = moyen == kChq ? Compte(5112) : Compte(531);
        r.tireur = QStringLiteral("DUPONT");
        std::vector<qor::vavuv::receipts::TLigneRecette> ls;
        for (const auto& [nature, montant] : lignes) {
            qor::vavuv::receipts::TLigneRecette l;
            l.montant = M(montant);
            l.natureRecetteId = nature;
            // Mirrors the natures seeded by installer: kDivers on 471, the others on 700.
            l.vavuvCompteId = nature == kDivers ? Compte(471) : Compte(700);
            l.code = nature == kRepas ? QStringLiteral("REPAS") : nature == kCantine ? QStringLiteral("CANT") : QStringLiteral("DIVERS");
            ls.push_back(l);
        }
        dm.Enregistrer(r, ls, {});
        // Read after the save, since the key is not known to this helper before Enregistrer has
        // run.
        return r.operationVavuvId;
    }
    long long depense(std::initializer_list<std::pair<long long, const char*>> lignes) {
        qor::vavuv::expenses::TdmdepenseRegisseur dm(*poste.dm, jourTravail, regie());
        qor::vavuv::expenses::TDepense d;
        d.FOURNISSEUR_VAVUV_ID = kFournisseur;
        d.MOYEN_REGLEMENT_VAVUV_ID = kNum;
        qor::vavuv::expenses::Lignes ls;
        for (const auto& [nature, montant] : lignes) {
            qor::vavuv::expenses::TLignedepense l;
            // Any nature other than kFourn gets the code LIVRES, so these are the two natures to
            // pass.
            l.code = nature == kFourn ? QStringLiteral("FOURN") : QStringLiteral("LIVRES");
            l.NATURE_DEPENSE_VAVUV_ID = nature;
            l.montant = M(montant);
            // The document's amount is built from its lines, so the two agree: lines of 12 and 3
            // make an expense of 15.
            d.MONTANT += l.montant;
            ls.push_back(l);
        }
        dm.Enregistrer(d, ls);
        return d.OPERATION_VAVUV_ID;
    }
    void autre(int groupe, std::initializer_list<std::pair<Colonne, const char*>> montants) {
        TdmOperationsRegies dm(*poste.dm, jourTravail, regie());
        TGroupeOperation o;
        o.Groupe = groupe;
        // Sets the columns given and leaves the others at their initial value; a column named
        // twice keeps the last amount.
        for (const auto& [c, m] : montants) o.Montant(c) = M(m);
        dm.Ajouter(o);
    }
    // A whole validation as the wizard runs it; the day's number.
    int valider(qor::TdmMain& dm) {
        // The steps must stay in this order: the number is asked for once Terminer has run. Taking
        // the module as a parameter lets a test validate from another workstation than its own.
        TdmAssistantValiJournee v(dm, jourTravail, regie());
        v.Preparer();
        v.Terminer();
        return v.NumeroJournee();
    }
    int valider() { return valider(*poste.dm); }

    // The entries of the operation as "entry:line:account:D amount|C amount", in number order.
    static QString ecritures(long long operation = 0) {
        // A receipt of 10 by cheque could read "1:1:5112:D10 1:2:700:C10". Multiplying by 1e0
        // turns the decimal into a floating number, which drops the trailing zeros: 20.50 reads
        // 20.5. A line counts as a credit when its debit is NULL, not when it is zero. With
        // operation 0 the condition is left out and the whole office's entries are returned.
        return Texte(QStringLiteral(
                         "SELECT GROUP_CONCAT(CONCAT(E.NUMERO_ECRITURE, ':', L.NUMERO_LIGNE, ':', C.NUMERO, ':', "
                         "IF(L.DEBIT IS NULL, CONCAT('C', L.CREDIT * 1e0), CONCAT('D', L.DEBIT * 1e0))) ORDER BY E.NUMERO_ECRITURE, "
                         "L.NUMERO_LIGNE SEPARATOR ' ') FROM ECRITURES_REGIES E JOIN LIGNES_ECRITURES_REGIES L ON "
                         "L.ECRITURE_VAVUV_ID = E.ECRITURE_VAVUV_ID JOIN REGIES_COMPTES C ON C.VAVUV_COMPTE_ID = L.VAVUV_COMPTE_ID "
                         "WHERE E.VAVUV_ID = %1 %2")
                         .arg(kRegie)
                         .arg(operation ? QStringLiteral("AND E.OPERATION_VAVUV_ID = %1").arg(operation) : QString()));
    }
    static long long enAttente() {
        // Operations not yet given a day by a validation.
        return Entier(QStringLiteral("SELECT COUNT(*) FROM OPERATIONS_REGIES WHERE VAVUV_ID = %1 AND JOURNEE_ID IS NULL").arg(kRegie));
    }
    static QString numeros(const char* table) {
        // Gives a list such as "1,2,3", in which a gap or a duplicate shows at once. The table
        // name goes straight into the SQL, and the table must have the columns NUMERO and
        // VAVUV_ID.
        return Texte(QStringLiteral("SELECT GROUP_CONCAT(NUMERO ORDER BY NUMERO) FROM %1 WHERE VAVUV_ID = %2")
                         .arg(QLatin1String(table)).arg(kRegie));
    }
};

}  // namespace journees_test
