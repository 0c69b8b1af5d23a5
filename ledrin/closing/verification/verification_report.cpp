// The sections of the verification report, each built from its control's stored results, and the
// one report that prints their lines.
#include "ledrin/closing/verification/verification_report.h"

#include <algorithm>

#include "framework/tools.h"
#include "platform/report/data_source.h"

namespace qor::ledrin::verification {

namespace {

// Turns the stored results of a verification into typed lines, and those lines into a printable
// report. LignesRapport walks the control list, writes each title through Section and calls the
// function for that control, which picks its wording from the verdict: 2 means anomalies, 1
// something to verify, 0 nothing found. CreerEtatVerification knows nothing of the controls: it
// copies the lines into a table, and a hook run before each line is printed shows the items that
// suit its type letter. That letter is the contract between the two halves. No control is run
// here, so the data module must already hold the results that go with the verdicts.
const QString kAucune = QStringLiteral("AUCUNE ANOMALIE CONSTATEE");
const QString kAnomalies = QStringLiteral("ANOMALIE(S) CONSTATEE(S)");
const QString kAVerifier = QStringLiteral("A VERIFIER");
const QString kBloquant = QStringLiteral("BLOQUANT AU COMPTE FINANCIER");
const QString kNonBloquant = QStringLiteral("NON BLOQUANT AU COMPTE FINANCIER");

// A cell that prints blank when the amount is zero.
QString MontantZero(Currency m) { return m.isZero() ? QString() : MontantToStr(m); }

// Appends lines to a vector owned by the caller, which must outlive this object. The letters are
// the ones CreerEtatVerification tests: T title, E state, B blocking label, L text, H table
// heading, R table row. A new letter would print nothing until the hook there handles it.
class Section {
  public:
    explicit Section(std::vector<LigneEtat>& out) : out_(out) {}
    void titre(const QString& t) { out_.push_back({'T', t, {}}); }
    void etat(const QString& t) { out_.push_back({'E', t, {}}); }
    void bloquant(const QString& t) { out_.push_back({'B', t, {}}); }
    void ligne(const QString& t) { out_.push_back({'L', t, {}}); }
    void montant(const QString& libelle, Currency m) { ligne(libelle + QStringLiteral(" : ") + MontantToStr(m)); }
    // A heading and its rows should have the same number of cells, since column widths are worked
    // out line by line from that count. Cells beyond the eighth are not copied into the report.
    void entete(std::vector<QString> c) { out_.push_back({'H', QString(), std::move(c)}); }
    void rangee(std::vector<QString> c) { out_.push_back({'R', QString(), std::move(c)}); }
    // No item is shown for this type, so the line prints as an empty band and serves as spacing.
    void blanc() { out_.push_back({' ', QString(), {}}); }

  private:
    std::vector<LigneEtat>& out_;
};

// Used for controls 1 and 2, each with its own totals. Without an anomaly the debit totals alone
// are printed; with one, debits and credits both appear, followed by the explanation and label
// that CommenterBalanceJournal derives from the same totals.
void sectionBalance(Section& s, const TotauxBalanceJournal& t, int verdict) {
    if (verdict != 2) {
        s.etat(kAucune);
        s.montant(QStringLiteral("Total Balance"), t.balanceDebit);
        s.montant(QStringLiteral("Total Journal"), t.journalDebit);
        return;
    }
    s.etat(kAnomalies);
    s.montant(QStringLiteral("Total Balance débit"), t.balanceDebit);
    s.montant(QStringLiteral("Total Balance crédit"), t.balanceCredit);
    s.montant(QStringLiteral("Total Journal débit"), t.journalDebit);
    s.montant(QStringLiteral("Total Journal  crédit"), t.journalCredit);
    const CommentaireC01 c = CommenterBalanceJournal(t);
    s.ligne(c.commentaire);
    s.bloquant(c.bloquant);
}

void sectionSens(Section& s, const TdmAssistVerifPerio& dm, int verdict) {
    if (verdict != 2) {
        s.etat(kAucune);
        return;
    }
    s.etat(kAnomalies);
    // The label depends on the stored flag and not on the verdict: anomalies that don't block
    // print no label at all, while the last column marks the blocking accounts one by one.
    if (dm.BloquantC03()) s.bloquant(kBloquant);
    s.entete({QStringLiteral("Compte"), QStringLiteral("Libellé"), QStringLiteral("Solde anormalement débiteur"),
              QStringLiteral("Solde anormalement créditeur"), QStringLiteral("Bloquant au compte financier")});
    // Each note is printed under the table only if a row carried its mark, so a report without
    // tolerated balances has no orphan note.
    bool note1 = false, note2 = false;
    for (const auto& [numero, r] : dm.LignesC03()) {
        // Spaces stand in for the mark on ordinary rows. With tolerance "SDEBT" and a debit
        // balance of 600, account 4013 prints as "(1) 4013", with 600 in the debit column and an
        // empty credit column.
        QString prefixe = QStringLiteral("      ");
        if (r.tolerance == QLatin1String("SDEBT")) {
            prefixe = QStringLiteral("(1) ");
            note1 = true;
        } else if (r.tolerance == QLatin1String("SCRDT")) {
            prefixe = QStringLiteral("(2) ");
            note2 = true;
        }
        s.rangee({prefixe + r.numero, r.libelle, MontantZero(r.soldeDebiteur), MontantZero(r.soldeCrediteur),
                  r.bloquant == QLatin1String("Oui") ? QStringLiteral("X") : QString()});
    }
    if (note1) s.ligne(QStringLiteral("(1) Solde temporairement débiteur toléré"));
    if (note2) s.ligne(QStringLiteral("(2) Solde temporairement créditeur toléré"));
}

// The three amounts come straight from the stored figures; the difference isn't worked out again
// here, so it must be consistent with the debit and credit.
void sectionBilanEntree(Section& s, const FiguresC04& f, int verdict) {
    if (verdict != 2) {
        s.etat(kAucune);
        return;
    }
    s.etat(kAnomalies);
    s.bloquant(kBloquant);
    s.montant(QStringLiteral("Débits des opérations de l'exercice du ") + f.numero, f.debit);
    s.montant(QStringLiteral("Crédits des opérations de l'exercice du ") + f.numero, f.credit);
    s.ligne(QStringLiteral("Différence  : ") + MontantToStr(f.difference) + QStringLiteral(" SAISIE INCOMPLETE"));
}

// Verdict 1 is the case where the budget side can't be worked out: the accounting figures are
// still printed, but a sentence saying so takes the place of the note on reversals. Only verdict 2
// prints the comparison table.
void sectionResultat(Section& s, const FiguresC05& f, int verdict) {
    const QString note = QStringLiteral("Les éventuelles opérations d'extourne sont prises en compte dans les calculs.");
    if (verdict != 2) {
        s.etat(verdict == 1 ? kAVerifier : kAucune);
        s.ligne(QStringLiteral("Résultat : ") + TdmModeleModule::FormatMontant(f.resultatComptable));
        s.ligne(QStringLiteral("CAF / IAF : ") + TdmModeleModule::FormatMontant(f.cafComptable));
        s.ligne(verdict == 1 ? QStringLiteral("Le résultat et la CAF / IAF budgétaires ne peuvent être calculés ici.")
                             : note);
        return;
    }
    s.etat(kAnomalies);
    s.bloquant(kBloquant);
    s.entete({QString(), QStringLiteral("Comptabilité générale"), QStringLiteral("Comptabilité budgétaire"),
              QStringLiteral("Différence")});
    const auto f2 = [](Currency m) { return TdmModeleModule::FormatMontant(m); };
    // The difference is printed without its sign: 100 in the general accounts against 130 in the
    // budget shows 30, and so does the reverse.
    s.rangee({QStringLiteral("Résultat"), f2(f.resultatComptable), f2(f.resultatBudgetaire),
              f2((f.resultatComptable - f.resultatBudgetaire).abs())});
    s.rangee({QStringLiteral("CAF / IAF"), f2(f.cafComptable), f2(f.cafBudgetaire),
              f2((f.cafComptable - f.cafBudgetaire).abs())});
    s.ligne(note);
}

void sectionFondsDeRoulement(Section& s, const TdmAssistVerifPerio& dm, int verdict) {
    const auto f2 = [](Currency m) { return TdmModeleModule::FormatMontant(m); };
    // Abnormal balances come before the verdict: when there are any, the accounts are listed as a
    // blocking anomaly and the method returns, without printing a variation computed from them.
    if (!dm.LignesC06().empty()) {
        s.etat(kAnomalies);
        s.bloquant(kBloquant);
        s.ligne(QStringLiteral("Les soldes des comptes entrant dans le calcul du Fonds de roulement sont anormaux"));
        s.entete({QStringLiteral("Compte"), QStringLiteral("Débit hors extourne"), QStringLiteral("Crédit hors extourne")});
        for (const LigneC06& l : dm.LignesC06()) s.rangee({l.comptes, f2(l.debit), f2(l.credit)});
        return;
    }
    // From here on the accounting figures come first and the state line after them, because they
    // are printed for every verdict, even when the budget variation can't be given.
    const FiguresC06& f = dm.ResultatC06();
    s.ligne(QStringLiteral("Variation du Fonds de roulement comptable :"));
    s.ligne(QStringLiteral("Fonds de Roulement Exercice antérieur : ") + f2(f.fdrOuverture));
    s.ligne(QStringLiteral("Fonds de Roulement Exercice en cours : ") + f2(f.fdrActuel));
    s.ligne(QStringLiteral("Variation du Fonds de Roulement : ") + f2(f.variationComptable));
    if (verdict == 1) {
        s.etat(kAVerifier);
        s.ligne(QStringLiteral("La variation du Fonds de roulement budgétaire ne peut être calculée ici."));
    } else {
        s.etat(verdict == 2 ? kAnomalies : kAucune);
        if (verdict == 2) s.bloquant(kBloquant);
        s.ligne(QStringLiteral("Variation du Fonds de roulement budgétaire : %1").arg(f2(f.variationBudgetaire)));
        s.ligne(QStringLiteral("Opérations non budgétaires : %1").arg(f2(f.operationsNonBudgetaires)));
        // The gap is what remains of the accounting variation once the budget variation and the
        // non-budget operations are taken away: 500 - 300 - 150 prints 50. As the sign is dropped,
        // -50 prints the same.
        if (verdict == 2)
            s.ligne(QStringLiteral("Le Fonds de Roulement Budgétaire et le Fonds de Roulement Comptable présentent une "
                                   "différence anormale de : %1")
                        .arg(f2((f.variationComptable - f.variationBudgetaire - f.operationsNonBudgetaires).abs())));
    }
    // Reached for every verdict unless abnormal balances ended the section earlier.
    s.ligne(QStringLiteral("En l'absence de reprise des bilans d'entrée, la variation du fonds de roulement n'est pas "
                           "significative."));
}

// Anomalies found here are always labelled as not blocking. Zero amounts are left blank, so that
// in a row of four amounts only the ones that matter stand out.
void sectionExercicesAnterieurs(Section& s, const TdmAssistVerifPerio& dm, int verdict) {
    if (verdict != 2) {
        s.etat(kAucune);
        return;
    }
    s.etat(kAnomalies);
    s.bloquant(kNonBloquant);
    s.entete({QStringLiteral("Compte"), QStringLiteral("Libellé"), QStringLiteral("Bilan d'entrée Débit"),
              QStringLiteral("Bilan d'entrée Crédit"), QStringLiteral("Opérations de l'exercice Débit"),
              QStringLiteral("Opérations de l'exercice Crédit")});
    for (const auto& [cle, r] : dm.LignesC07())
        s.rangee({r.numero, r.libelle, MontantZero(r.bilanEntreeDebit), MontantZero(r.bilanEntreeCredit),
                  MontantZero(r.operationsDebit), MontantZero(r.operationsCredit)});
}

// Amounts are printed even when they are zero, unlike the previous section: a zero on one side is
// what explains the difference.
void sectionEgalites(Section& s, const TdmAssistVerifPerio& dm, int verdict) {
    if (verdict != 2) {
        s.etat(kAucune);
        return;
    }
    s.etat(kAnomalies);
    s.bloquant(kNonBloquant);
    s.entete({QStringLiteral("Domaine"), QStringLiteral("Crédit opérations de l'exercice Comptes"),
              QStringLiteral("Montant"), QStringLiteral("Débit opérations de l'exercice Comptes"),
              QStringLiteral("Montant"), QStringLiteral("Différence")});
    for (const auto& [cle, r] : dm.LignesC08())
        s.rangee({r.libelle, r.comptesCredit, MontantToStr(r.montantCredit), r.comptesDebit, MontantToStr(r.montantDebit),
                  MontantToStr(r.difference)});
    // Placed after the early return, so the remark accompanies the table and doesn't appear when
    // there is no anomaly.
    if (dm.RegiesC08())
        s.ligne(QStringLiteral("Pour les régies de dépenses et /ou de recettes, le contrôle effectué ici prend en compte "
                               "les régies éventuelles des Budgets Annexes de l'établissement"));
}

// Matches by prefix, so sub-accounts take the label of their parent: 51510 gets the one for 5151.
// Accounts outside the table, such as 5111, get an empty text. No entry is a prefix of another, so
// the order is free for now; adding a short one such as 51 ahead of 5112 would hide the longer
// ones.
QString LibelleJustificatif(const QString& numero) {
    static const std::pair<const char*, const char*> kJustificatifs[] = {
        {"500", "Justificatif des placements fournis par le gestionnaire de fonds"},
        {"5112", "Bordereau des chèques bancaires remis à l'encaissement non crédités sur le compte DFT"},
        {"5113", "Bordereau des chèques vacances remis à l'encaissement non crédités sur le compte DFT"},
        {"5114", "Bordereau des tickets restaurants remis non crédités sur le compte DFT"},
        {"5115", "Cartes bancaires comptabilisées par le GIE carte bancaire et non créditées sur le compte DFT"},
        {"5116", "Prélèvements effectués non crédités sur le compte DFT"},
        {"5117", "Total des chèques ou des prélèvements rejetés"},
        {"5118", "Bordereau des autres valeurs à l'encaissement non créditées sur le compte DFT"},
        {"5151", "Nouveau solde du dernier avis d'opérations du trésor Principal"},
        {"531", "Solde de caisse du registre de trésorerie"},
        {"54", "Justificatif des avances"},
        {"585", "Justificatif des virements"},
    };
    for (const auto& [debut, libelle] : kJustificatifs)
        if (numero.startsWith(QLatin1String(debut))) return QString::fromUtf8(libelle);
    return {};
}

// The verdict governs only the state, label and notes at the top. The two balance tables follow
// whatever the verdict, because the user has to compare those balances with outside documents even
// when nothing is wrong.
void sectionTresorerie(Section& s, const TdmAssistVerifPerio& dm, int verdict) {
    const DrapeauxC09& f = dm.DrapeauxTresorerie();
    if (verdict == 0) {
        s.etat(kAucune);
    } else if (verdict == 1) {
        s.etat(kAVerifier);
    } else {
        s.etat(kAnomalies);
        // The sign chooses the word and the amount is printed without it: a balance of -20 gives
        // "Compte 581 créditeur : 20", in the format of MontantToStr.
        if (!f.virementEquilibre)
            s.ligne((f.soldeVirement >= Currency() ? QStringLiteral("Compte 581 débiteur")
                                                   : QStringLiteral("Compte 581 créditeur")) +
                    QStringLiteral(" : ") + MontantToStr(f.soldeVirement.abs()));
        // Not blocking only when all three conditions hold: no blocking credit balance, no
        // abnormal debit in the second group and balanced transfers. A creditor 5151 alone stays
        // non-blocking; add an unbalanced 581 and the label becomes the blocking one.
        s.bloquant(!f.crediteurBloquant && !f.pmecrDebiteur && f.virementEquilibre ? kNonBloquant : kBloquant);
        // Explains the "*" that the table below prints from r.marque after the account number.
        if (f.crediteurNonBloquant)
            s.ligne(QStringLiteral("(*) Les anomalies constatées aux comptes 5151 et 585 ne sont pas bloquantes pour "
                                   "l'édition du compte financier."));
    }
    if (!dm.TresorerieC09().empty()) {
        s.ligne(QStringLiteral("Vérifier les soldes obtenus sur les documents correspondants"));
        s.entete({QStringLiteral("Compte"), QStringLiteral("Libellé"), QStringLiteral("Solde débiteur"),
                  QStringLiteral("Solde créditeur anormal")});
        // Each balance goes into one column only, chosen by r.crediteur; the other cell stays
        // empty.
        for (const auto& [numero, r] : dm.TresorerieC09())
            s.rangee({r.numero + QLatin1Char(' ') + r.marque, LibelleJustificatif(r.numero),
                      r.crediteur ? QString() : MontantToStr(r.solde), r.crediteur ? MontantToStr(r.solde) : QString()});
    }
    if (!dm.PmecrC09().empty()) {
        s.ligne(QStringLiteral("Vérifier les soldes obtenus sur les documents correspondants"));
        s.entete({QStringLiteral("Compte"), QStringLiteral("Libellé"), QStringLiteral("Solde débiteur anormal"),
                  QStringLiteral("Solde créditeur")});
        // The last column is left empty on purpose of the layout: the accounts stored in this list
        // are printed under the abnormal debit heading only.
        for (const auto& [numero, r] : dm.PmecrC09()) s.rangee({r.numero, r.libelle, MontantToStr(r.solde), QString()});
    }
}

// One row is printed for each stored line, with the difference taken as stored. Amounts go through
// FormatMontant, so a zero is not blanked by MontantZero.
void sectionLiaisons(Section& s, const TdmAssistVerifPerio& dm, int verdict) {
    if (verdict != 2) {
        s.etat(kAucune);
        return;
    }
    s.etat(kAnomalies);
    s.bloquant(kBloquant);
    s.entete({QStringLiteral("Structure"), QStringLiteral("Comptes"), QStringLiteral("Opérations de l'exercice Débit"),
              QStringLiteral("Opérations de l'exercice Crédit"), QStringLiteral("Différence")});
    const auto f2 = [](Currency m) { return TdmModeleModule::FormatMontant(m); };
    for (const LigneC10& l : dm.LignesC10()) s.rangee({l.etablissement, l.comptes, f2(l.debit), f2(l.credit), f2(l.difference)});
}

// The total of the allocations is printed in both cases; the result to allocate and the result
// allocated are added only when there is an anomaly to explain.
void sectionAffectation(Section& s, const FiguresC11& f, int verdict) {
    if (verdict != 2) {
        s.etat(kAucune);
        s.montant(QStringLiteral("Total des affectations "), f.totalAffectations);
        return;
    }
    s.etat(kAnomalies);
    s.bloquant(kBloquant);
    s.montant(QStringLiteral("Résultat à affecter "), f.resultatAAffecter);
    s.montant(QStringLiteral("Résultat affecté"), f.resultatAffecte);
    s.montant(QStringLiteral("Total des affectations "), f.totalAffectations);
}

// Prints one control of the shared section. l.numero must be between 12 and 15, since it indexes
// the table of column titles below without a check; LignesRapport filters on that range before
// calling.
void partieX4(Section& s, const TdmAssistVerifPerio& dm, const TLignes& l) {
    if (l.selection != QLatin1String("Oui")) {
        s.blanc();  // an unselected control leaves its part empty
        return;
    }
    s.titre(l.titre);
    if (l.verdict != 2) {
        s.etat(kAucune);
        return;
    }
    s.etat(kAnomalies);
    s.bloquant(kBloquant);
    static const char* const kColonnes[4][2] = {{"Débit op. exercice", "Mandats admis"},
                                                {"Crédit op. exercice", "Reversements"},
                                                {"Crédit op. exercice", "Ordres de recettes"},
                                                {"Débit op. exercice", "Annulations de recettes"}};
    // Control 12 takes the first pair of titles and 15 the last: for 14 the index is 2, which
    // gives "Crédit op. exercice" and "Ordres de recettes".
    const auto& c = kColonnes[l.numero - 12];
    s.entete({QStringLiteral("Compte"), QStringLiteral("Libellé"), QString::fromUtf8(c[0]), QString::fromUtf8(c[1]),
              QStringLiteral("Différence")});
    // The rows of the four controls are stored together and carry their control number as text, so
    // the number is converted once and used as a filter.
    const QString controle = QString::number(l.numero);
    for (const auto& [cle, r] : dm.LignesX4())
        if (r.controle == controle)
            s.rangee({r.numero, r.libelle, MontantZero(r.montantComptable), MontantZero(r.montantBudgetaire),
                      MontantZero(r.difference)});
}

// The table is printed for every verdict, so the net values can be read even when they are
// consistent. The difference and the result of each row are printed as they were stored.
void sectionImmobilisations(Section& s, const TdmAssistVerifPerio& dm, int verdict) {
    s.ligne(QStringLiteral("Immobilisations"));
    s.ligne(QStringLiteral("Cohérence des valeurs nettes comptables des immobilisations"));
    s.etat(verdict == 2 ? kAnomalies : kAucune);
    if (verdict == 2) s.bloquant(kNonBloquant);
    s.entete({QStringLiteral("Immobilisations Compte"), QStringLiteral("Solde débiteur"),
              QStringLiteral("Amortissements Compte"), QStringLiteral("Solde créditeur"),
              QStringLiteral("Valeur résiduelle"), QStringLiteral("Résultat")});
    const auto f2 = [](Currency m) { return TdmModeleModule::FormatMontant(m); };
    for (const LigneC17& l : dm.LignesC17())
        s.rangee({l.compteI, f2(l.soldeI), l.compteA, f2(l.soldeA), l.difference, l.resultat});
    // Depends on its own flag and not on the verdict.
    if (dm.ImmobilisationsEnAnomalie())
        s.ligne(QStringLiteral("Anomalies : dépréciation supérieure à la valeur initiale des biens immobilisés"));
}

// The four figures come first, whatever the verdict, and the state follows them.
void sectionSubventions(Section& s, const FiguresC18& f, int verdict) {
    s.montant(QStringLiteral("Débits des 139"), f.solde139);
    s.montant(QStringLiteral("Crédits des 131/138"), f.solde131);
    s.montant(QStringLiteral("Débits des opérations de l'exercice des 131/138"), f.debitsExercice131);
    s.montant(QStringLiteral("Crédits des opérations de l'exercice du 139"), f.creditsExercice139);
    if (verdict != 2) {
        s.etat(kAucune);
        return;
    }
    s.etat(kAnomalies);
    // An anomaly blocks only when the 139 balance exceeds that of 131/138: 800 against 1000 is
    // blocking, while 1000 against 800, or equal balances, is not.
    s.bloquant(f.solde131 >= f.solde139 ? kNonBloquant : kBloquant);
}

// Account and variation account share a row, each with its own debit and credit, which makes seven
// columns: the widest table of the report.
void sectionStocks(Section& s, const TdmAssistVerifPerio& dm, int verdict) {
    if (verdict != 2) {
        s.etat(kAucune);
        return;
    }
    s.etat(kAnomalies);
    s.bloquant(kBloquant);
    s.entete({QStringLiteral("Comptes de stock Comptes"), QStringLiteral("Solde Op. ex. débiteur"),
              QStringLiteral("Solde Op. ex. créditeur"), QStringLiteral("Comptes de variation de stock Comptes"),
              QStringLiteral("Solde Op. ex. débiteur"), QStringLiteral("Solde Op. ex. créditeur"),
              QStringLiteral("Différence")});
    for (const LigneC19& l : dm.LignesC19())
        s.rangee({l.numeroCompte3, l.soldeDebit3.toString(2), l.soldeCredit3.toString(2), l.numeroCompte67,
                  l.soldeDebit67.toString(2), l.soldeCredit67.toString(2), l.difference.toString(2)});
}

// Tests for 0 where most sections test for 2, so verdicts 1 and 2 both print the list. The
// discrepancy is worded as something to verify and never blocks. The untitled third column
// receives the type of the balance.
void sectionOrdresPaiement(Section& s, const TdmAssistVerifPerio& dm, int verdict) {
    if (verdict == 0) {
        s.etat(kAucune);
        return;
    }
    s.ligne(QStringLiteral("A VERIFIER : DISCORDANCE ENTRE LES ORDRES DE PAIEMENTS ET LA BALANCE"));
    s.bloquant(kNonBloquant);
    s.entete({QStringLiteral("COMPTE"), QStringLiteral("BALANCE"), QString(), QStringLiteral("ORDRES DE PAIEMENTS"),
              QStringLiteral("DIFFERENCE")});
    for (const TDonneesReportC20& l : dm.LignesC20())
        s.rangee({l.numero, l.typeSolde, MontantToStr(l.solde), MontantToStr(l.paiementsManuels), MontantToStr(l.difference)});
}

}  // namespace

// With seul at 0 the selected controls are printed in list order; otherwise only the control of
// that number, whatever its selection. A number that isn't in the list gives an empty result.
std::vector<LigneEtat> LignesRapport(const TdmAssistVerifPerio& dm, const std::vector<TLignes>& lignes, int seul) {
    std::vector<LigneEtat> out;
    Section s(out);
    // Set once the shared section is written, so that the remaining controls of the group don't
    // print it again.
    bool x4Fait = false;
    for (const TLignes& l : lignes) {
        const bool imprime = seul ? l.numero == seul : l.selection == QLatin1String("Oui");
        const bool x4 = l.numero >= 12 && l.numero <= 15;
        if (x4) {
            // The four ledger-to-budget controls print as one section: each of them in the full report,
            // the one asked in a detail preview.
            if (x4Fait) continue;
            // The group is decided as a whole at its first member, by looking over the full list:
            // even if control 12 isn't selected, the section must open when 13, 14 or 15 is. With
            // 13 unselected, 12 prints, a blank line stands for 13, then 14 and 15 follow, and the
            // loop skips those three when it reaches them.
            bool section = false;
            for (const TLignes& k : lignes)
                if (k.numero >= 12 && k.numero <= 15 && (seul ? k.numero == seul : k.selection == QLatin1String("Oui")))
                    section = true;
            if (!section) continue;
            x4Fait = true;
            // Separates sections, so the report doesn't begin with an empty line.
            if (!out.empty()) s.blanc();
            for (const TLignes& k : lignes)
                if (k.numero >= 12 && k.numero <= 15 && (!seul || k.numero == seul)) {
                    // A copy, because partieX4 leaves an unselected control blank: a preview of
                    // one control must force "Oui" without altering the caller's list.
                    TLignes partie = k;
                    if (seul) partie.selection = QStringLiteral("Oui");
                    partieX4(s, dm, partie);
                }
            continue;
        }
        if (!imprime) continue;
        if (!out.empty()) s.blanc();
        s.titre(l.titre);
        const int v = l.verdict;
        // From 16 on, control numbers and result names are one apart: control 16 prints the C17
        // lines, 17 the C18 figures, 18 the C19 lines and 19 the C20 lines. Check the section
        // function and not the digits when adding a case. An unknown number would print its title
        // alone.
        switch (l.numero) {
        case 1: sectionBalance(s, dm.TotauxC01(), v); break;
        case 2: sectionBalance(s, dm.TotauxC02(), v); break;
        case 3: sectionSens(s, dm, v); break;
        case 4: sectionBilanEntree(s, dm.ResultatC04(), v); break;
        case 5: sectionResultat(s, dm.ResultatC05(), v); break;
        case 6: sectionFondsDeRoulement(s, dm, v); break;
        case 7: sectionExercicesAnterieurs(s, dm, v); break;
        case 8: sectionEgalites(s, dm, v); break;
        case 9: sectionTresorerie(s, dm, v); break;
        case 10: sectionLiaisons(s, dm, v); break;
        case 11: sectionAffectation(s, dm.ResultatC11(), v); break;
        case 16: sectionImmobilisations(s, dm, v); break;
        case 17: sectionSubventions(s, dm.ResultatC18(), v); break;
        case 18: sectionStocks(s, dm, v); break;
        case 19: sectionOrdresPaiement(s, dm, v); break;
        default: break;
        }
    }
    return out;
}

// Builds the report without rendering it; the caller owns the result. The lines are copied into
// the data source, so the vector needn't outlive the call.
std::unique_ptr<report::Report> CreerEtatVerification(const TEntetePage& entete, const std::vector<LigneEtat>& lignes) {
    using report::Band;
    using report::BandKind;
    using report::ComputedValue;
    using report::RenderContext;
    auto r = std::make_unique<report::Report>();
    r->setTitle(QStringLiteral("Aperçu avant impression de la vérification périodique."));
    r->setDocumentName(QStringLiteral("Verification periodique"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);

    // Upper limit on the columns of a table. The widest one has seven; a table with more than
    // eight would lose its last cells, while NB would still count them and narrow the rest.
    constexpr int kCellules = 8;
    QStringList colonnes{QStringLiteral("TYPE"), QStringLiteral("TEXTE"), QStringLiteral("NB")};
    for (int i = 0; i < kCellules; ++i) colonnes << QStringLiteral("C%1").arg(i);
    auto source = std::make_unique<report::TableDataSource>(colonnes);
    for (const LigneEtat& l : lignes) {
        // Each record has eleven values in the order of colonnes: three fixed ones, then eight
        // cells padded with empty texts. NB keeps the real count, so that a cell that is empty on
        // purpose isn't mistaken for padding.
        std::vector<QVariant> cells{QString(QLatin1Char(l.type)), l.texte, static_cast<int>(l.cellules.size())};
        for (int i = 0; i < kCellules; ++i)
            cells.emplace_back(i < static_cast<int>(l.cellules.size()) ? l.cellules[static_cast<size_t>(i)] : QString());
        source->addRow(std::move(cells));
    }
    r->setDataSource(std::move(source));

    Band& tete = r->addBand(BandKind::PageHeader);
    tete.addText(QString::fromUtf8("Académie de ") + entete.academie, QRectF(0, 0, 120, 4));
    tete.addText(QStringLiteral("EXERCICE ") + QString::number(entete.exercice), QRectF(0, 5, 60, 4));
    tete.addText(entete.etablissementId, QRectF(0, 10, 60, 4));
    tete.addText(QStringLiteral("ETABLISSEMENT : ") + entete.patronyme + QLatin1Char(' ') + entete.ville,
                 QRectF(120, 0, 130, 4));
    // Computed during rendering, since the page number isn't known while the report is being
    // built.
    tete.addComputed([](const RenderContext& c) -> ComputedValue {
        return QStringLiteral("PAGE : ") + QString::number(c.pageNumber());
    }, QRectF(250, 0, 34, 4)).setAlignment(Qt::AlignRight);
    auto& titre = tete.addText(QStringLiteral("VERIFICATION AU ") + entete.DateTravailTexte(), QRectF(0, 15, 284, 7));
    titre.setBold(true);
    titre.setPointSize(12);
    titre.setAlignment(Qt::AlignHCenter);
    // The title ends at 15 + 7 = 22, which leaves 5 of space before the first line.
    tete.setHeight(27);

    constexpr double kHauteur = 5;
    Band& detail = r->addBand(BandKind::Detail);
    // Title, text and state are three items bound to the same column and laid over each other,
    // each with its own style. The hook below shows at most one of them per line; without it they
    // would print on top of one another.
    auto& titreSection = detail.addField(QStringLiteral("TEXTE"), QRectF(0, 1, 284, kHauteur));
    titreSection.setBold(true);
    titreSection.setPointSize(10);
    auto& texte = detail.addField(QStringLiteral("TEXTE"), QRectF(4, 0, 280, kHauteur));
    texte.setWordWrap(true);
    texte.setStretch(true);
    auto& etat = detail.addField(QStringLiteral("TEXTE"), QRectF(4, 0, 280, kHauteur));
    etat.setBold(true);
    std::vector<report::FieldItem*> cellules;
    for (int i = 0; i < kCellules; ++i) {
        // The position and width given here are provisional: the hook sets them for each line from
        // the number of columns.
        auto& c = detail.addField(QStringLiteral("C%1").arg(i), QRectF(0, 0, 10, kHauteur));
        c.setFrame(report::Frame::all());
        // A long label wraps and the row grows: a printed text is never cut.
        c.setWordWrap(true);
        c.setStretch(true);
        cellules.push_back(&c);
    }
    detail.setHeight(kHauteur + 1);
    // The hook runs at rendering time, after this function has returned, so it captures these
    // pointers by value; capturing the local references' scope would not do. They point at items
    // of the report's own band.
    report::FieldItem* pTitre = &titreSection;
    report::FieldItem* pTexte = &texte;
    report::FieldItem* pEtat = &etat;
    detail.setBeforePrint([pTitre, pTexte, pEtat, cellules](report::BandEvent& e) {
        const QString type = e.text(QStringLiteral("TYPE"));
        pTitre->setVisible(type == QLatin1String("T"));
        pTexte->setVisible(type == QLatin1String("L"));
        // State and blocking label share one item, as both are short bold lines.
        pEtat->setVisible(type == QLatin1String("E") || type == QLatin1String("B"));
        const bool table = type == QLatin1String("H") || type == QLatin1String("R");
        const int nb = e.value(QStringLiteral("NB")).toInt();
        // The table's columns share the width: the first two (account and label) wider, the label
        // the more so as the table has few columns.
        double x = 4;
        // Up to four columns the label gets 120, beyond that 50. Three columns give 40 + 120 +
        // 120; five give 40 + 50 and three of about 63.3; seven give 40 + 50 and five of 38. From
        // three columns up the total is 280, which starting at 4 ends at 284, the right edge of
        // the titles.
        const double libelle = nb <= 4 ? 120.0 : 50.0;
        const double reste = 280.0 - (nb > 1 ? 40.0 + libelle : nb > 0 ? 40.0 : 0.0);
        for (int i = 0; i < kCellules; ++i) {
            report::FieldItem* c = cellules[static_cast<size_t>(i)];
            const bool visible = table && i < nb;
            // The same eight items serve every line, so each must be hidden or set again each
            // time; otherwise a text line would keep the frames of the table before it.
            c->setVisible(visible);
            if (!visible) continue;
            // The max avoids a division by zero with two columns, even though no cell then uses
            // that branch.
            const double w = i == 0 ? 40.0 : i == 1 ? libelle : reste / std::max(1, nb - 2);
            c->setRect(QRectF(x, 0, w, kHauteur));
            c->setBold(type == QLatin1String("H"));
            // Data is aligned right from the third column on, which suits the amounts but also
            // applies to text cells such as the "X" of the blocking column. Headings stay on the
            // left.
            c->setAlignment(i >= 2 && type == QLatin1String("R") ? Qt::AlignRight : Qt::AlignLeft);
            x += w;
        }
    });
    return r;
}

}  // namespace qor::ledrin::verification
