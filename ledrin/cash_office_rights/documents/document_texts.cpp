/*
 * Turns the data of one authorisation into the text of its official documents, then into a
 * printable report. SectionsDocuments picks the builders for the requested numbers, and each
 * returns a SectionDocument: a number, title lines and body lines, where an empty string is a
 * blank line. RapportDocuments flattens those sections into one table row per line and groups them
 * so that each starts on its own page. The builders only read DonneesDocuments and share small
 * helpers for visas, common articles and closing lines, so article numbers depend on the order in
 * which a builder calls them.
 */
#include "ledrin/cash_office_rights/documents/document_texts.h"

#include <algorithm>

#include "framework/bank_identifiers.h"
#include "framework/tools.h"
#include "platform/report/data_source.h"
#include "platform/report/report.h"

namespace qor::ledrin::cash_office_rights {

namespace {

// The literals hold accented letters in UTF-8, so they go through fromUtf8; a Latin-1 conversion
// would garble them.
QString L(const char* s) { return QString::fromUtf8(s); }
// An invalid date gives an empty string, leaving a gap in the sentence. 5 March 2024 gives
// 05/03/2024; the capital MM matters, as lower-case mm means minutes in Qt.
QString date(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }
// The blank place and date a signatory fills in by hand.
QString lieuBlanc(const char* modele) { return L(modele).arg(QString(30, QLatin1Char(' ')), QString(10, QLatin1Char(' '))); }

const char* kArrete1993 = "11 octobre 1993, modifié,";
// The two notes explain the "(1)" set after an indemnity sentence, so they are added under the
// same condition as that mark, in the decisions and in the nomination.
const char* kNoteIndemnite1 =
    "(1) Décret n° 2014-513 du 20 mai 2014 portant création d'un régime indemnitaire tenant compte des fonctions, des "
    "sujétions, de l'expertise et de l'engagement professionnel dans la fonction publique de l'Etat.";
const char* kNoteIndemnite2 =
    "L'indemnité de responsabilité des régisseurs ne sera pas perçue pour les directeurs de service, les attachés "
    "d'administration de l'État et les secrétaires administratifs de l'Éducation et de l'Enseignement supérieur.";

// The limit lies between 364 and 365 days: 365 gives "permanente", 364 the temporary wording that
// refers to the annex.
QString duree(const DonneesDocuments& d) {
    return d.duree > 364 ? QStringLiteral("permanente") : L("temporaire dont l'objet et les dates sont fixés dans l'annexe jointe");
}

// Adds each legal reference followed by a blank line. The flag changes only the end of the last
// one: a comma for the receipt decision, a space for the other two.
void visas(QStringList& l, bool recettes) {
    // Adjacent literals are joined by the compiler, so the commas alone separate the references;
    // dropping one would silently merge two of them into a single paragraph.
    for (const char* v : {"Vu l'article R.421-70 du code de l'éducation",
                          "Vu le décret n° 92-681 du 20 juillet 1992 modifié relatif aux régies de recettes et aux régies "
                          "d'avances des organismes publics",
                          "Vu le décret n° 2008-227 du 5 mars 2008 modifié relatif à la responsabilité personnelle et "
                          "pécuniaire des régisseurs",
                          "Vu le décret n° 2012-1246 du 7 novembre 2012 relatif à la gestion budgétaire et comptable publique",
                          "Vu l'arrêté du 28 mai 1993 modifié relatif aux taux de l'indemnité de responsabilité susceptible "
                          "d'être allouée aux régisseurs d'avances et aux régisseurs de recettes relevant des organismes "
                          "publics et au montant du cautionnement imposé à ces agents",
                          "Vu l'arrêté du 27 décembre 2001 relatif au seuil de dispense de cautionnement des régisseurs "
                          "d'avances et des régisseurs de recettes"}) {
        l << L(v) << QString();
    }
    // The parentheses around the conditional are required, since << and + both bind tighter than
    // ?:.
    l << (L("Vu l'arrêté du 11 octobre 1993, modifié, habilitant les chefs d'établissements publics locaux "
            "d'enseignement à instituer des régies de recettes et des régies d'avances") +
          (recettes ? QStringLiteral(", ") : QStringLiteral(" ")))
      << QString();
}

// Writes the heading, then one line per expense nature with its ceiling, in the order Donnees read
// them.
void naturesDepenses(QStringList& l, const DonneesDocuments& d) {
    l << L("Nature de dépense - Montant maximum par opération");
    for (const auto& [libelle, max] : d.naturesDepenses) l << libelle + QStringLiteral(" - ") + MontantToStr(max);
}

// The article is one line without a deposit account and two with one, the second giving the
// ceiling. The avecCarte text goes before the full stop: the mixed decision passes " avec carte
// bancaire", the two others an empty string.
void depot(QStringList& l, const DonneesDocuments& d, const QString& article, const QString& avecCarte) {
    if (!d.avecCompteDepot) {
        l << QStringLiteral("Article %1 - ").arg(article) +
                 L("Le régisseur n'est pas autorisé à détenir un compte de dépôt de fonds (DFT) ouvert au Trésor.");
    } else {
        l << QStringLiteral("Article %1 - ").arg(article) +
                 L("Le régisseur est autorisé à détenir un compte de dépôt de fonds (DFT) ouvert au Trésor") + avecCarte + L(".")
          << L("L'avoir maximum sur ce compte est fixé à %1. ").arg(MontantToStr(d.depotMax));
    }
}

// Articles 5 to 9 of the receipt and advance decisions (8 to 12 of the mixed one, from `premier`).
void articlesCommuns(QStringList& l, const DonneesDocuments& d, int premier) {
    // Numbers follow from the first one: premier 5 gives a(0) as article 5 and a(3) as article 8,
    // premier 8 gives 8 and 11.
    const auto a = [&](int i) { return QStringLiteral("Article %1 - ").arg(premier + i); };
    // This article says only whether a surety is due. Its amount is given in the nomination and in
    // the surety decision. Pieces joined with + form one line, while each << starts a new one.
    l << a(0) + (d.caution.isZero() ? L("Le régisseur n'est pas assujetti à un cautionnement.")
                                    : L("Le régisseur est assujetti à un cautionnement."))
      << QString()
      << a(1) + L("Le régisseur engage sa responsabilité personnelle et pécuniaire pour les opérations effectuées dans le "
                  "cadre de la régie.")
      << QString()
      << a(2) + L("Le régisseur et le cas échéant le suppléant, seront désignés par le chef d'établissement, après "
                  "agrément de l'agent comptable de l'établissement.")
      << QString()
      << a(3) + L("Le chef d'établissement et l'agent comptable du ") + d.patronyme +
             L(" sont chargés, chacun en ce qui le concerne, de l'exécution de la présente décision.")
      << QString();
    // The indemnity article comes last because it is optional: leaving it out makes no gap in the
    // numbering. The test is the same as in finDecision, which prints the note its "(1)" refers
    // to; change both together.
    if (d.duree == 365)
        l << a(4) + L("Le régisseur percevra l'indemnité de responsabilité fixée par l'arrêté du 28 mai 1993 modifié. (1)");
}

// Closes a decision with the place and date left blank for handwriting, the head's name, the notes
// when the indemnity article is present, and the mention of the annex.
void finDecision(QStringList& l, const DonneesDocuments& d) {
    l << QString() << lieuBlanc("A %1, le %2") << L("le Chef d'établissement") << d.chef;
    if (d.duree == 365) l << QString() << L(kNoteIndemnite1) << L(kNoteIndemnite2);
    l << QStringLiteral(" ") << L("Annexe jointe : document d'habilitation");
}

// When the authorisation uses as many receipt natures as the establishment has possible accounts,
// the article cites the decree instead of naming them. With 8 possible accounts, 8 natures give
// the general sentence and 3 give a list of three lines. The comparison is on counts alone, so
// both figures must keep counting the same kind of item.
void article1Recettes(const DonneesDocuments& d, const char* pour, QStringList& l, const char* suivants) {
    if (d.naturesRecettes.size() == d.comptesRecettes) {
        l << L("Article 1 - Il est institué auprès du %1 une régie de recettes %2 %3 l'encaissement des produits "
               "mentionnés à l'article de l'arrêté du %4.")
                 .arg(d.patronyme, duree(d), L(pour), L(kArrete1993));
    } else {
        // All values are given to a single arg call, which replaces them in one pass; chained
        // calls would look for markers again inside a name already inserted.
        l << L("Article 1 - Il est institué auprès du %1 une régie de recettes %2 %3 l'encaissement des %4")
                 .arg(d.patronyme, duree(d), L(pour), L(suivants));
        for (const QString& n : d.naturesRecettes) l << QStringLiteral(" - ") + n;
    }
}

// Follows the same rule as article1Recettes, on the expense side: equal counts cite the decree and
// send the reader to the annex for the ceilings, otherwise each nature is listed with its own. The
// regie text is used only in the first wording; the second one has its own fixed words.
void articleAvances(QStringList& l, const DonneesDocuments& d, const QString& numero, const char* regie) {
    // The cast brings the vector's unsigned size to the type of the count, which avoids a
    // mixed-sign comparison.
    if (static_cast<int>(d.naturesDepenses.size()) == d.comptesDepenses) {
        l << L("Article %1 - Il est institué auprès du %2 une régie %3 %4 pour  le paiement des dépenses mentionnées à "
               "l'article de l'arrêté du %5.")
                 .arg(numero, d.patronyme, L(regie), duree(d), L(kArrete1993))
          << QString()
          << L("Le montant maximal des dépenses de matériel et de fonctionnement susceptibles d'être payées par "
               "opération est fixé dans l'annexe jointe.");
    } else {
        l << L("Article %1 - Il est institué auprès du %2 une régie d'avances %3 pour  le paiement des dépenses suivantes : ")
                 .arg(numero, d.patronyme, duree(d))
          << QString();
        naturesDepenses(l, d);
    }
}

// The rule alone, without an amount: the advance decision adds the sum on the same line, the mixed
// one on the next.
const char* kArticleAvance =
    "Le montant maximal de l'avance est égal au sixième du montant prévisible des dépenses annuelles à payer par le "
    "régisseur. Dans le cadre d'une régie temporaire concernant un voyage scolaire, le montant maximal de l'avance est "
    "limité au montant prévisible des dépenses à honorer dans le cadre de la régie.";
const char* kArticleJustifs =
    "Les pièces justificatives des dépenses payées par le régisseur sont remises à l'agent comptable selon la "
    "périodicité fixée dans l'annexe jointe et au maximum dans un délai d'un mois à compter de la date de paiement.";
const char* kVersement =
    "Les recettes encaissées en numéraire sont versées à l'agent comptable selon la périodicité fixée dans l'annexe "
    "jointe et minimum une fois par mois.";
// The only one of these shared articles with a marker, so it must go through arg before printing;
// otherwise a bare %1 would show on the page.
const char* kToutefois =
    "Toutefois, dès que le montant des recettes encaissées en numéraire atteint %1 ou le montant de l'encaisse maximum "
    "autorisée, elles sont immédiatement versées à l'agent comptable.";
const char* kTransmission =
    "Le régisseur transmet à l'agent comptable assignataire les pièces justificatives des recettes encaissées selon la "
    "périodicité fixée dans l'annexe jointe et minimum une fois par mois.";

// The calls fix the numbering: article 1 from article1Recettes, 2 from depot, 3 and 4 written
// here, then 5 onwards from articlesCommuns. Inserting an article means changing the literals
// after it and the starting number passed to articlesCommuns.
SectionDocument decisionRecettes(const DonneesDocuments& d) {
    SectionDocument s{10, {L("DECISION PORTANT INSTITUTION D'UNE VAVUV DE RECETTES")}, {}};
    // The reference is only a shorthand for the section's own lines, so whatever the helpers
    // append is in s when it is returned.
    QStringList& l = s.lignes;
    l << L("Etablissement  :") + QStringLiteral(" ") + d.patronyme;
    visas(l, true);
    l << L("Le chef d'établissement,") << QString() << L("Arrête") << QString();
    article1Recettes(d, "pour ", l, "produits suivants : ");
    l << QString();
    depot(l, d, QStringLiteral("2"), QString());
    l << QString() << L("Article 3 - Le montant maximum de l'encaisse s'élève à %1.").arg(MontantToStr(d.encaisseMax))
      << QString() << QString() << L("Article 4 - ") + L(kVersement) << QString()
      << L(kToutefois).arg(QStringLiteral("1 000.00 euros")) << L(kTransmission) << QString();
    articlesCommuns(l, d, 5);
    finDecision(l, d);
    return s;
}

// Has the same frame as the receipt decision, but here the establishment's name comes after the
// visas and article 3 sets the amount of the advance. The numbering again leaves articlesCommuns
// to start at 5.
SectionDocument decisionAvances(const DonneesDocuments& d) {
    SectionDocument s{11, {L("DECISION PORTANT INSTITUTION D'UNE VAVUV D'AVANCES")}, {}};
    QStringList& l = s.lignes;
    visas(l, false);
    l << L("Le chef d'établissement,") << L("Etablissement : ") + d.patronyme << QString() << L("Arrête") << QString();
    articleAvances(l, d, QStringLiteral("1"), "d'avances");
    l << QString();
    depot(l, d, QStringLiteral("2"), QString());
    // Rule and amount are joined with +, so they print as one paragraph.
    l << QString() << L("Article 3 - ") + L(kArticleAvance) + L(" Le montant de l'avance est fixé à ") +
                          MontantToStr(d.avance) + QStringLiteral(".")
      << QString() << L("Article 4 - ") + L(kArticleJustifs) << QString();
    articlesCommuns(l, d, 5);
    finDecision(l, d);
    return s;
}

// Combines both sides under three headings: articles 1 to 3 for receipts, 4 to 6 for advances, 7
// onwards for the common provisions. The deposit article moves from 2 to 7 because it concerns
// both sides, and articlesCommuns therefore starts at 8.
SectionDocument decisionMixte(const DonneesDocuments& d) {
    SectionDocument s{12, {L("DECISION PORTANT INSTITUTION "), L("D'UNE VAVUV DE RECETTES ET D'AVANCES ")}, {}};
    QStringList& l = s.lignes;
    l << L("Etablissement :  ") + d.patronyme << QString();
    visas(l, false);
    l << QString() << L("Le chef d'établissement") << QString() << L("Arrête") << QString();
    l << QStringLiteral("TITRE PREMIER") << L("Régie de recettes");
    article1Recettes(d, "pour", l, "produits suivants :");
    l << QString() << L("Article 2 - Le montant maximum de l'encaisse s'élève à %1.").arg(MontantToStr(d.encaisseMax))
      << QString() << QString() << L("Article 3 - ") + L(kVersement) << QString()
      << L(kToutefois).arg(QStringLiteral("1 000.00 euros")) << L(kTransmission) << QString();
    l << QStringLiteral("TITRE II") << L("Régie d'avances");
    // Applies the same count test as articleAvances but with its own sentences, so a change to the
    // rule has to be made in both places.
    if (static_cast<int>(d.naturesDepenses.size()) == d.comptesDepenses) {
        l << L("Article 4 - Il est institué auprès du %1 une régie de dépenses %2 pour le paiement des dépenses "
               "mentionnées à l'article de l'arrêté du %3.")
                 .arg(d.patronyme, duree(d), L(kArrete1993))
          << QString()
          << L("Le montant maximal des dépenses de matériel et de fonctionnement susceptibles d'être payées par "
               "opération est fixé dans l'annexe jointe.");
    } else {
        l << L("Article 4 - Il est institué auprès du %1 une régie d'avances %2 pour le paiement des dépenses suivantes : ")
                 .arg(d.patronyme, duree(d))
          << QString();
        naturesDepenses(l, d);
    }
    // Here the amount is a separate line under the article, unlike in the advance decision.
    l << QString() << L("Article 5 - ") + L(kArticleAvance)
      << L("Le montant de l'avance est fixé à ") + MontantToStr(d.avance) + QStringLiteral(".") << QString()
      << L("Article 6 - ") + L(kArticleJustifs);
    l << QStringLiteral("TITRE III") << L("Dispositions communes") << QString();
    depot(l, d, QStringLiteral("7"), L(" avec carte bancaire"));
    l << QString();
    articlesCommuns(l, d, 8);
    finDecision(l, d);
    return s;
}

// A letter without a title, addressed to the holder of the establishment's own deposit account and
// not to that of the authorisation, whose account is only being requested. Objet and patronyme
// together make up the proposed account name.
SectionDocument compteTresor(const DonneesDocuments& d, const QDate& dateTravail) {
    SectionDocument s{21, {}, {}};
    QStringList& l = s.lignes;
    l << QStringLiteral("          %1.").arg(d.teneurEtablissement) << QString()
      << L("OBJET : Ouverture d'un compte courant Trésor") << QString()
      << L("    Par courrier joint, j'ai l'honneur de vous adresser les documents de la création d'une régie %1 dans mon "
           "établissement.").arg(PhraseType(d.type))
      << QString() << QString()
      << L("    Afin d'assurer le fonctionnement de cette régie selon les directives de l'instruction 05-042-M9-R du %1, "
           "je vous demande l'ouverture d'un compte de dépôts de fonds dans les services du Trésor avec l'intitulé suivant :")
             .arg(QStringLiteral("30 septembre 2005"))
      << QString() << QString() << QStringLiteral("        %1").arg(d.objet + QStringLiteral(" ") + d.patronyme) << QString()
      << QString();
    // This line depends on a usable means posted to a 5151 account, as computed by Donnees, not on
    // the authorisation's type.
    if (d.compte5151) l << QStringLiteral("Avec carte bancaire ");
    l << L("    Le régisseur se présentera dans vos bureaux, pour signature des documents, dès réception de votre accord.")
      << QString() << QString() << QString();
    // The letter goes out signed by the head of the establishment, with the accountant's visa.
    l << L("Fait à %1 le %2").arg(d.ville, date(dateTravail)) << L("le Chef d'établissement") << d.chef
      << L("Visa de l'Agent comptable") << d.comptable;
    return s;
}

// Two of the articles are optional, so their numbers are counted as the text is built. With a
// substitute and an indemnity the articles run from 1 to 5; with neither, the surety is article 2
// and the liability article 3.
SectionDocument nomination(const DonneesDocuments& d) {
    SectionDocument s{30, {L("ACTE DE NOMINATION D'UN REGISSEUR ET SUPPLEANT(S)")}, {}};
    QStringList& l = s.lignes;
    for (const char* v : {"Vu le code l'éducation, notamment son article R421-70 ;",
                          "Vu le décret n° 92-681 du 20 juillet 1992 modifié relatif aux régies de recettes et aux régies "
                          "d'avances des organismes publics ;",
                          "Vu le décret n° 2012-1246 du 7 novembre 2012 relatif à la gestion budgétaire et comptable et publique ;",
                          "Vu l'arrêté du 11 octobre 1993 modifié habilitant les chefs d'établissements publics locaux "
                          "d'enseignement à instituer des régies de recettes et des régies d'avances ;"})
        l << L(v) << QString();
    l << L("Vu la décision en date du %1 instituant une régie %2 ,").arg(date(d.dateHabilitation), PhraseType(d.type))
      << QString() << L("Le chef d'établissement du ") + d.patronyme << L("Arrête") << QString()
      << L("Article 1 - M ou Mme ") + d.regisseur + L(" est nommé (e) régisseur de la régie ") + d.objet +
             L(" avec pour mission d'appliquer exclusivement les dispositions prévues dans l'acte de création de celle-ci.");
    // Holds the number of the next article to write. The substitute's article is always 2 when
    // present, which is why its text carries the number directly.
    int n = 2;
    // A name made only of spaces counts as no substitute. The signature block below and the second
    // accreditation in SectionsDocuments use the same test, so all three agree.
    if (!d.suppleant.trimmed().isEmpty()) {
        l << QString() << L("Article 2 - En cas d'absence pour maladie, congé ou tout autre empêchement exceptionnel, M. ou Mme ") +
                              d.regisseur + L(" sera remplacé (e) par M. ou Mme ") + d.suppleant + QStringLiteral(".");
        n = 3;
    }
    l << QString();
    // The surety article is printed in either case and only its wording changes, so n goes up once
    // after both branches.
    if (d.caution > Currency())
        l << QStringLiteral("Article %1 - M. ou Mme ").arg(n) + d.regisseur +
                 L(" est astreint à constituer un cautionnement d'un montant de ") + MontantToStr(d.caution) + QStringLiteral(".");
    else
        l << QStringLiteral("Article %1 - M. ou Mme ").arg(n) + d.regisseur + L(" n'est pas astreint à constituer un cautionnement.");
    ++n;
    // Kept in a variable because it is needed twice: for the article marked "(1)" and, after the
    // signatures, for the notes that mark refers to.
    const bool indemnite = d.indemnite > Currency();
    if (indemnite) {
        l << QString() << QStringLiteral("Article %1 - M. ou Mme ").arg(n) + d.regisseur +
                              L(" percevra une indemnité de responsabilité d'un montant de ") + MontantToStr(d.indemnite) +
                              QStringLiteral(". (1)");
        ++n;
    }
    // The liability article closes the numbering, taking 3, 4 or 5 according to what came before.
    // The signature lines follow it in the same chain.
    l << QString()
      << QStringLiteral("Article %1 - ").arg(n) +
             L("Les régisseur et suppléant(s) sont conformément à la réglementation en vigueur personnellement et "
               "pécuniairement responsables de la garde et de la conservation des fonds et valeurs qu'ils recueillent ou "
               "qui leur sont avancés par les comptables publics, du maniement des fonds et des mouvements de comptes de "
               "disponibilités, de la conservation des pièces justificatives ainsi que de la tenue de la comptabilité des "
               "opérations.")
      << QString() << lieuBlanc("Fait à %1, le %2") << L("L'agent comptable,") << L("Pour agrément,") << QString()
      << QString() << QString() << QString() << L("Le titulaire,") << L("Vu pour acceptation") << L("Le chef d'établissement,");
    if (!d.suppleant.trimmed().isEmpty()) l << L("Le suppléant,") << L("Vu pour acceptation");
    if (indemnite) l << QString() << L(kNoteIndemnite1) << L(kNoteIndemnite2);
    return s;
}

// Builds the letter for one person. SectionsDocuments calls it a second time with suppleant true
// when there is a substitute; the flag changes the person introduced and the name under the
// specimen signature, while the account stays the same.
SectionDocument accreditation(const DonneesDocuments& d, const QDate& dateTravail, bool sepa, bool suppleant,
                              QChar zone) {
    SectionDocument s{40, {}, {}};
    QStringList& l = s.lignes;
    // Both accountant titles are printed: first the one for the agency, then the one for the
    // establishment.
    l << L("L'Agent comptable du %1 ").arg(d.nomAgence) << L("Agent comptable du %1").arg(d.patronyme) << L("accrédite")
      << QString() << QString()
      << (suppleant ? L("%1, régisseur suppléant %2 de %3").arg(d.suppleant, PhraseType(d.type), d.regisseur)
                    : L("%1, régisseur %2").arg(d.regisseur, PhraseType(d.type)))
      << QString() << QString();
    // A postal account's holder label starts with its three-letter kind, which the letter leaves out.
    if (d.ccpTresor == QLatin1String("C"))
        l << L("auprès du %1").arg(d.teneurDepot.mid(3));
    else
        l << L("auprès de la %1").arg(d.teneurDepot);
    // From here the letter identifies the account itself: its label, then its bank details.
    l << L("afin d'utiliser le compte de dépôts de fonds") << QString() << QString()
      << QStringLiteral("          %1,").arg(d.libelleDepot);
    // BIC and IBAN replace the RIB, they are not added to it. An identifier is normalised before
    // it is formatted, so spaces already stored do not upset the grouping; the formatted IBAN is
    // trimmed because a full stop follows it directly. In zone "E" the RIB is printed as stored,
    // without either step.
    if (sepa)
        l << QStringLiteral("          %1.").arg(QStringLiteral("BIC   ") + d.bic)
          << QStringLiteral("          %1.").arg(QStringLiteral("IBAN  ") + FormaterIBAN(NormaliserIdentifiantBancaire(d.iban)).trimmed());
    else
        l << QStringLiteral("          %1.").arg(zone == QLatin1Char('E') ? d.rib : FormaterRIB(NormaliserIdentifiantBancaire(d.rib)));
    l << QString() << QString() << L("Fait à %1 le %2 ").arg(d.ville, date(dateTravail)) << QString()
      << L("l'Agent comptable") << d.comptable << L("Spécimen de signature") << (suppleant ? d.suppleant : d.regisseur);
    return s;
}

// Sets the amount of the surety for a régisseur already nominated, hence the visas citing the
// creation decision and the nomination before the decision itself.
SectionDocument cautionnement(const DonneesDocuments& d) {
    SectionDocument s{50, {L("DECISION DU CHEF D'ETABLISSEMENT"), L("RELATIVE A LA FIXATION DU CAUTIONNEMENT")}, {}};
    QStringList& l = s.lignes;
    // The loop runs over QString and not over plain literals, as in the nomination, because the
    // last two visas have a date, a type or a name filled in. The braced list lives until the loop
    // ends, so the references stay valid.
    for (const QString& v :
         {L("Vu le décret n° 92-681 du 20 juillet 1992, modifié, relatif aux régies de recettes et aux régies d'avances des "
            "organismes publics ;"),
          L("Vu le décret n° 2012-1246 du 7 novembre 2012 relatif à la gestion budgétaire et comptable et publique ;"),
          L("Vu l'arrêté du 28 mai 1993 modifié relatif au taux de l'indemnité de responsabilité susceptible d'être allouée "
            "aux régisseurs d'avances et aux régisseurs de recettes relevant des organismes publics et du montant du "
            "cautionnement imposé à ces agents ;"),
          L("Vu l'arrêté du 27 décembre 2001 relatif au seuil de dispense de cautionnement des régisseurs d'avances et des "
            "régisseurs de recettes ;"),
          L("Vu l'arrêté du 11 octobre 1993 modifié habilitant les chefs d'établissements publics locaux d'enseignement à "
            "instituer des régies de recettes et des régies d'avances ;"),
          L("Vu la décision en date du %1 instituant une régie %2 ;").arg(date(d.dateHabilitation), PhraseType(d.type)),
          L("Vu la nomination de M ou Mme %1 ;").arg(d.regisseur)})
        l << v << QString();
    l << L("Le chef d'établissement du ") + d.patronyme << L("Décide") << QString()
      << L("Le montant du cautionnement concernant M. ou Mme %1, régisseur %2 au %3 est fixé à %4.")
             .arg(d.regisseur, PhraseType(d.type), d.patronyme, MontantToStr(d.caution))
      << QString() << lieuBlanc("Fait à %1, le %2") << L("L'agent comptable,") << d.comptable
      << L("Le Chef d'établissement") << d.chef;
    return s;
}

// Records a handover between two people: d.precedent leaves and d.regisseur takes over. The
// opening date is that of the change, while the closing "Fait à" line bears the working date
// passed in.
SectionDocument remiseMutation(const DonneesDocuments& d, const QDate& dateTravail) {
    SectionDocument s{70, {L("PROCES VERBAL DE REMISE DE SERVICE")}, {}};
    // The chain relies on + binding tighter than <<: pieces joined with + make one printed line.
    // Each piece fills its own marker before being joined, so a name inserted in one is not
    // searched by the arg of the next.
    s.lignes << L("Le %1").arg(date(d.dateMutation)) << QString()
             << L("%1, régisseur cessant ses fonctions de ").arg(d.precedent) + L(" régisseur %1,").arg(PhraseType(d.type))
             << L("a transmis avec l'autorisation de %1 ").arg(d.libelleComptable)
             << L("à %1, nommé(e) régisseur,").arg(d.regisseur) + L(" les services de la régie ")
             << L("instituée par l'arrêté du %1").arg(date(d.dateHabilitation)) + L(" en présence de %1.").arg(d.comptable)
             << QString() << L("Les écritures de %1 sont arrêtées aux").arg(d.precedent) + L(" résultats apparaissant")
             << L("sur la situation des disponibilités ci-jointe, établie à la date de ce jour.") << QString()
             << L("%1 prend charge des fonds, valeurs et pièces justificatives,").arg(d.regisseur)
             << L("indiqués par la situation des disponibilités et procédera à toutes les opérations ")
             << L("que comporte le fonctionnement de la régie conformément aux règlements en vigueur.") << QString()
             << L("Il poursuivra pour le compte de son prédécesseur l'apurement des opérations en instance")
             << L("à ce jour aux comptes 'dépenses' et 'opérations diverses' détaillées au verso ")
             << L("de la situation des disponibilités ainsi que la régularisation de tout paiement effectué ")
             << L("par son prédécesseur qui viendrait à être rejeté ultérieurement.") << QString() << QString() << QString()
             << L("Observations :") << QString() << QString()
             << L("          Fait à %1 le %2").arg(d.ville, date(dateTravail)) << QString() << QString() << QString()
             << L("Le régisseur entrant en fonction, ") + d.regisseur << QString() << QString()
             << L("Le régisseur sorti de fonctions, ") + d.precedent << QString() << QString()
             << L("Le chef d'établissement, ") + d.chef << QString() << QString() << QString()
             << L("Le comptable assignataire, ") + d.comptable;
    return s;
}

// The end-of-service counterpart of remiseMutation: nobody takes over, so the same régisseur
// appears throughout and the opening date is the closing date of the authorisation. The
// predecessor is not mentioned.
SectionDocument remiseFin(const DonneesDocuments& d, const QDate& dateTravail) {
    SectionDocument s{71, {L("PROCES VERBAL DE REMISE DE SERVICE")}, {}};
    s.lignes << L("Le %1").arg(date(d.dateCloture)) << QString()
             << L("%1, régisseur cesse ses fonctions de").arg(d.regisseur)
             << L("régisseur %1, avec l'autorisation de").arg(PhraseType(d.type)) << L("%1.").arg(d.libelleComptable)
             << QString() << L("Les écritures de %1 sont arrêtées aux").arg(d.regisseur)
             << L("résultats apparaissant sur la situation des disponibilités") << L("ci-jointe, établie à la date de ce jour.")
             << QString() << L("Clôture de régie") << QString() << QString() << QString() << L("Observations :")
             << QString() << QString() << L("                    Fait à %1 le %2").arg(d.ville, date(dateTravail))
             << QString() << QString() << QString() << L("Le régisseur sorti de fonctions, ") + d.regisseur << QString()
             << QString() << L("Le chef d'établissement, ") + d.chef << QString() << QString()
             << L("Le comptable assignataire, ") + d.comptable;
    return s;
}

SectionDocument certificat(const DonneesDocuments& d, const QDate& dateTravail) {
    // After a closing, the last régisseur is discharged; after a change, the one who left.
    const bool cloture = d.dateCloture.isValid();
    // The person and the date in the visa below follow the same flag, so they stay consistent. If
    // an authorisation has both a change and a closing date, the closing wins and the current
    // régisseur is named.
    const QString qui = cloture ? d.regisseur : d.precedent;
    SectionDocument s{80, {L("ATTESTATION ADMINISTRATIVE")}, {}};
    QStringList& l = s.lignes;
    l << L("VU le procès-verbal de ") << L("remise de service")
      << L("du %1.").arg(date(cloture ? d.dateCloture : d.dateMutation));
    // Six empty lines become six blank rows of the report, which space the text down the page; the
    // second loop does the same before the signature.
    for (int i = 0; i < 6; ++i) l << QString();
    l << L("          Le chef d'établissement soussigné, ordonnateur des dépenses ")
      << L("et des recettes du %1 estime que ").arg(d.patronyme) << L("%1 régisseur %2").arg(qui, PhraseType(d.type))
      << L("sortant a (1) n'a pas (1)(2) satisfait à ses obligations réglementaires de régisseur ") << L("public.");
    for (int i = 0; i < 6; ++i) l << QString();
    l << L("                    Fait à %1 le %2").arg(d.ville, date(dateTravail)) << QString() << QString()
      << L("Le Chef d'établissement") << d.chef << QString() << L("(1) Rayer la mention inutile")
      << L("(2) Dans l'hypothèse où le régisseur n'a pas satisfait à ses obligations, établir un certificat de carence.");
    return s;
}

}  // namespace

// Gives the words that follow "régie" or "régisseur" in a sentence: "RA" reads "une régie
// d'avances". Any other value than "RR" or "RA", an empty one included, gives the mixed wording.
QString PhraseType(const QString& type) {
    if (type == QLatin1String("RR")) return QStringLiteral("de recettes");
    if (type == QLatin1String("RA")) return QStringLiteral("d'avances");
    return QStringLiteral("de recettes et d'avances");
}

// The order of the result is that of the tests below, not that of the request: 80 then 30 gives
// the nomination first and the certificate last. A number asked for twice gives its document once,
// and an unknown number adds nothing.
std::vector<SectionDocument> SectionsDocuments(const DonneesDocuments& d, const std::vector<int>& documents,
                                               const QDate& dateTravail, bool sepa, QChar zone) {
    const auto voulu = [&](int n) { return std::find(documents.begin(), documents.end(), n) != documents.end(); };
    std::vector<SectionDocument> out;
    // Any of the three numbers gives a single decision, and the authorisation's type chooses its
    // form: a request for 10 on an "RA" produces section 11, and asking for 10 and 12 together
    // still gives one.
    if (voulu(10) || voulu(11) || voulu(12)) {
        if (d.type == QLatin1String("RR")) out.push_back(decisionRecettes(d));
        else if (d.type == QLatin1String("RA")) out.push_back(decisionAvances(d));
        else out.push_back(decisionMixte(d));
    }
    if (voulu(21)) out.push_back(compteTresor(d, dateTravail));
    if (voulu(30)) out.push_back(nomination(d));
    // The only request that can give two sections, both numbered 40: one for the régisseur, then
    // one for the substitute if there is one.
    if (voulu(40)) {
        out.push_back(accreditation(d, dateTravail, sepa, false, zone));
        if (!d.suppleant.trimmed().isEmpty()) out.push_back(accreditation(d, dateTravail, sepa, true, zone));
    }
    if (voulu(50)) out.push_back(cautionnement(d));
    if (voulu(70)) out.push_back(remiseMutation(d, dateTravail));
    if (voulu(71)) out.push_back(remiseFin(d, dateTravail));
    if (voulu(80)) out.push_back(certificat(d, dateTravail));
    return out;
}

// Lays the sections out as a single report that owns its data, so neither d nor sections is needed
// once it is returned. A section with no lines would add no row and therefore no page.
std::unique_ptr<report::Report> RapportDocuments(const DonneesDocuments& d, const std::vector<SectionDocument>& sections) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(L("Aperçu/Impression des documents d'habilitation"));
    r->setDocumentName(QStringLiteral("Documents d'habilitation"));
    auto source = std::make_unique<report::TableDataSource>(QStringList{
        QStringLiteral("SECTION"), QStringLiteral("TITRE"), QStringLiteral("LIGNE"), QStringLiteral("DOCUMENT")});
    // Rows are keyed by the section's position, not by its document number: the two accreditations
    // both carry 40 and would run together in one group. The title is repeated on every row
    // because the group header reads it from the data.
    for (std::size_t i = 0; i < sections.size(); ++i)
        for (const QString& ligne : sections[i].lignes)
            source->addRow({static_cast<int>(i), sections[i].titre.join(QLatin1Char('\n')), ligne, sections[i].document});
    // The report takes ownership here, so all rows must have been added before this line; source
    // is empty afterwards.
    r->setDataSource(std::move(source));
    // The usable width is the page without its side margins: a page 210 wide with margins of 10
    // leaves 190. The title, the continuation mark and the text lines all use it.
    const double largeur = r->pageSetup().size().width() - r->pageSetup().margins.left() - r->pageSetup().margins.right();
    // Each document on pages of its own, under the address block and its title.
    report::Group& g = r->addGroup(QStringLiteral("section"), QStringLiteral("SECTION"));
    g.setNewPage(true);
    // Numbering restarts with each section, which the continuation mark relies on: its test for a
    // page above 1 must mean the second page of this document, not of the whole report.
    g.setResetPageNumbers(true);
    // Every page of a document starts under its address block and title.
    g.setReprintHeader(true);
    // The second address line is optional and added only when filled in, so that no blank line
    // splits the block.
    QString adresse = d.patronyme + QLatin1Char('\n') + d.adresse1;
    if (!d.adresse2.isEmpty()) adresse += QLatin1Char('\n') + d.adresse2;
    adresse += QLatin1Char('\n') + d.codePostal + QLatin1Char(' ') + d.ville;
    auto& bloc = g.header().addMemo(adresse, QRectF(0, 0, 90, 5));
    bloc.setStretch(true);
    // The title field may hold several lines, joined with line breaks above, so it wraps and
    // stretches. It starts at 30, below the address block and the continuation mark placed at 24.
    auto& titre = g.header().addField(QStringLiteral("TITRE"), QRectF(0, 30, largeur, 5));
    titre.setWordWrap(true);
    titre.setStretch(true);
    titre.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // A creation decision's following pages say so above the title.
    auto& suite = g.header().addMemo(QStringLiteral("- Suite -"), QRectF(0, 24, largeur, 5));
    suite.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Runs for each printing of the header, as visibility changes from page to page. The lambda
    // keeps a reference to the memo, which belongs to the header and so must stay in place as long
    // as the report can print. Page 2 of document 11 shows the mark; page 1 of it and page 2 of
    // document 30 do not.
    g.header().setBeforePrint([&suite](report::BandEvent& e) {
        const int document = e.value(QStringLiteral("DOCUMENT")).toInt();
        suite.setVisible(e.pageNumber() > 1 && (document == 10 || document == 11 || document == 12));
    });
    // The height leaves room for the title, which begins at 30, and for a gap before the first
    // line.
    g.header().setHeight(45);
    report::Band& detail = r->addBand(report::BandKind::Detail);
    // Each row prints one body line: a long paragraph wraps and stretches the field, while an
    // empty string still takes the base height of 4.5 and so gives the blank line the builders
    // intended.
    auto& ligne = detail.addField(QStringLiteral("LIGNE"), QRectF(0, 0, largeur, 4.5));
    ligne.setWordWrap(true);
    ligne.setStretch(true);
    detail.setHeight(4.5);
    return r;
}

}  // namespace qor::ledrin::cash_office_rights
