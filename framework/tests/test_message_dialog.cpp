/*
 * Checks the message box layer in two parts. The first calls the pure helpers directly: button
 * order and captions, the Escape result, titles and text clean-up. The second sends MessageDlgQOR
 * and MessageDlgListeQOR through a scripted box, which a scope object installs; the test queues
 * answers, makes the calls, then reads back what was recorded. The installed box is shared state
 * outside the tests, so the last test sets it to null before checking the fallback.
 */
#include <gtest/gtest.h>

#include "framework/message_dialog.h"

using namespace qor;

TEST(MessageDialog, ButtonsAreLaidOutInTheFixedOrderWithTheirCaptionsAndResults) {
    // Listed in exactly the reverse of the expected order, so a match shows that InOrder imposes
    // its own order and ignores the one given here.
    const TMsgDlgButtons all{mbHelp,  mbYesToAll, mbNoToAll, mbAll, mbIgnore, mbRetry,
                             mbAbort, mbCancel,   mbOK,      mbNo,  mbYes};
    const std::vector<TMsgDlgBtn> order = all.InOrder();
    // Must stop the test on a mismatch: the loop below indexes expected, which has 11 rows, by the
    // size of order.
    ASSERT_EQ(order.size(), 11u);
    const std::tuple<TMsgDlgBtn, const char*, int> expected[] = {
        {mbYes, "&Oui", 6},
        {mbNo, "&Non", 7},
        {mbOK, "OK", 1},
        {mbCancel, "Annuler", 2},
        {mbAbort, "&Abandonner", 3},
        {mbRetry, "&Réessayer", 4},
        {mbIgnore, "&Ignorer", 5},
        {mbAll, "&Tous", 8},
        {mbNoToAll, "Non &pour tout", 9},
        {mbYesToAll, "O&ui pour tout", 10},
        {mbHelp, "&Aide", 0},
    };
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto& [button, caption, result] = expected[i];
        EXPECT_EQ(order[i], button) << i;
        EXPECT_STREQ(ButtonInfoOf(button).caption, caption);
        EXPECT_EQ(ButtonInfoOf(button).modalResult, result);
    }
    EXPECT_EQ((TMsgDlgButtons{mbOK, mbYes}.InOrder()), (std::vector<TMsgDlgBtn>{mbYes, mbOK}));
}

TEST(MessageDialog, EscapeGivesCancelThenNoThenOk) {
    // Cancel wins over OK in the last case, and No is taken when there is no Cancel. Abort, Retry
    // and Ignore contain none of the three, which gives mrNone.
    const std::pair<TMsgDlgButtons, int> cases[] = {
        {mbYesNo, mrNo},
        {mbOKOnly, mrOk},
        {mbYesNoCancel, mrCancel},
        {TMsgDlgButtons{mbAbort, mbRetry, mbIgnore}, mrNone},
        {TMsgDlgButtons{mbOK, mbCancel}, mrCancel},
    };
    for (const auto& [buttons, result] : cases) EXPECT_EQ(CancelResult(buttons), result);
}

TEST(MessageDialog, TitlesByKind) {
    EXPECT_EQ(DialogTitle(mtWarning), QStringLiteral("Avertissement"));
    EXPECT_EQ(DialogTitle(mtError), QStringLiteral("Erreur"));
    EXPECT_EQ(DialogTitle(mtInformation), QStringLiteral("Information"));
    EXPECT_EQ(DialogTitle(mtConfirmation), QStringLiteral("Confirmation"));
    EXPECT_EQ(DialogTitle(mtCustom), QStringLiteral("Comptabilité Générale"));
}

TEST(MessageDialog, TextPreparation) {
    // A plain space before a question mark becomes U+00A0, but none is inserted where there was
    // none. In the database error, the text between the two $*$ marks is kept and then gets the
    // same spacing.
    const std::pair<const char*, const char*> cases[] = {
        {"Voulez-vous continuer ?", "Voulez-vous continuer\u00A0?"},
        {"Sûr ? Vraiment ?", "Sûr\u00A0? Vraiment\u00A0?"},
        {"Sans blanc?", "Sans blanc?"},
        {"#HY000Incorrect integer value: '$*$Montant nul ?$*$' for column 'F' at row 3",
         "Montant nul\u00A0?"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(PrepareMessageText(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(ScriptedMessageDialog, RecordsWhatIsShownAndAnswersAsQueued) {
    ScriptedMessageDialog dialog;
    // Declared after dialog, so it is destroyed first, while the box it was given still exists.
    ScopedMessageDialog installed(dialog);
    dialog.QueueAnswer(mrYes);
    EXPECT_EQ(MessageDlgQOR(QStringLiteral("Supprimer ?"), mtConfirmation, mbYesNo, 12, mbNo), mrYes);
    EXPECT_EQ(MessageDlgQOR(QStringLiteral("Fait."), mtInformation, mbOKOnly, 0), mrOk);  // single button
    ASSERT_EQ(dialog.Messages().size(), 2u);
    const auto& first = dialog.Messages()[0];
    EXPECT_EQ(first.kind, mtConfirmation);
    EXPECT_EQ(first.text, QStringLiteral("Supprimer\u00A0?"));
    EXPECT_TRUE(first.buttons == mbYesNo);
    EXPECT_EQ(first.helpContext, 12);
    EXPECT_EQ(first.defaultButton, mbNo);
    EXPECT_EQ(first.result, mrYes);
    EXPECT_EQ(dialog.Last().result, mrOk);
}

TEST(ScriptedMessageDialog, AQuestionWithoutAnswerOrAnAnswerNotOfferedIsAScriptFault) {
    ScriptedMessageDialog dialog;
    ScopedMessageDialog installed(dialog);
    EXPECT_THROW(MessageDlgQOR(QStringLiteral("Continuer ?"), mtConfirmation, mbYesNo, 0),
                 ScriptedMessageDialog::ScriptError);
    // Cancel is not among the Yes and No buttons offered, so this queued answer fails like the
    // empty queue above.
    dialog.QueueAnswer(mrCancel);
    EXPECT_THROW(MessageDlgQOR(QStringLiteral("Continuer ?"), mtConfirmation, mbYesNo, 0),
                 ScriptedMessageDialog::ScriptError);
    EXPECT_EQ(dialog.Messages().size(), 2u);  // recorded all the same
}

TEST(ScriptedMessageDialog, ListBoxReturnsTheCheckBoxOnlyWhenThereIsOne) {
    ScriptedMessageDialog dialog;
    ScopedMessageDialog installed(dialog);
    const QStringList lines = {QStringLiteral("Prélèvement du 05/10 ?"), QStringLiteral("2 échéances")};
    // Starts true so that the false below proves the call wrote it: with an empty check box
    // caption, the queued true is dropped.
    bool checked = true;
    dialog.QueueAnswer(mrOk, true);
    EXPECT_EQ(MessageDlgListeQOR(lines, mtInformation, mbOKOnly, 0, QString(), checked), mrOk);
    EXPECT_FALSE(checked);
    dialog.QueueAnswer(mrOk, true);
    EXPECT_EQ(MessageDlgListeQOR(lines, mtInformation, mbOKOnly, 0,
                                 QStringLiteral("Ne plus afficher ce message pour ce prélèvement"), checked),
              mrOk);
    EXPECT_TRUE(checked);
    EXPECT_EQ(dialog.Last().lines, lines);  // lines are shown unchanged
    EXPECT_TRUE(dialog.Last().isList);
}

TEST(MessageDialog, WithoutAnInstalledBoxTheEscapeAnswerIsGiven) {
    ASSERT_EQ(SetMessageDialog(nullptr), nullptr);
    EXPECT_EQ(MessageDlgQOR(QStringLiteral("Supprimer ?"), mtConfirmation, mbYesNo, 0), mrNo);
    // Neither button is Cancel, No or OK, so a caller can get mrNone, a result that matches no
    // button offered.
    EXPECT_EQ(MessageDlgQOR(QStringLiteral("Choisir"), mtWarning, TMsgDlgButtons{mbAbort, mbRetry}, 0),
              mrNone);
}
