"""A screen reader in another process asks the running clock and its About window what they show."""
import unittest

from kelvo_e2e import MENU, Session, SharedSessionTest, wait_until

ROLE_SYSTEM_CLOCK = 0x3D
ROLE_SYSTEM_GRAPHIC = 0x28
ROLE_SYSTEM_STATICTEXT = 0x29
ROLE_SYSTEM_LINK = 0x1E
MAIL_LINK, WEB_LINK = 5, 7  # About's children, top to bottom


class AccessibleTest(SharedSessionTest):
    @classmethod
    def setUpClass(cls):
        # Frozen, so the face cannot move on between what the screen shows and what is read.
        cls.open_session(Session("accessible", faketime="2015-12-26 21:09:05", lc_all="de_DE.UTF-8", tz="UTC",
                                 ini="[settings]\nxpos=100\nypos=120\n", shell_log=True))
        cls.s.wait_clock()

    def ask(self, *which):
        answer = self.s.probe(*which)[0]
        self.assertTrue(answer["found"], answer)
        self.assertEqual(answer["hr"], "00000000", answer)
        return answer

    def test_1_the_clock_reads_as_its_face_in_either_language_and_without_the_date(self):
        s = self.s
        for choice, value in ((None, "21:09:05 26.12.15"), (MENU.ENGLISH, "21:09:05 12/26/15"),
                              (MENU.SHOW_DATE, "21:09:05")):
            if choice is not None:
                s.choose(choice)
            with self.subTest(value=value):
                answer = wait_until(lambda: (lambda a: a if a["value"] == value else None)(self.ask("accessible")),
                                    timeout=5, what=f"the clock read as {value!r}")
                self.assertEqual((answer["role"], answer["name"], answer["children"]),
                                 (ROLE_SYSTEM_CLOCK, "KELVO Clock", []), answer)

    def test_2_about_reads_top_to_bottom_and_a_link_jumps_where_its_click_goes(self):
        s = self.s
        s.choose(MENU.ABOUT)
        wait_until(lambda: s.probe("accessible=about")[0]["found"], timeout=5, what="the About window")
        answer = self.ask("accessible=about")
        spoken = [(c["role"], c["name"]) for c in answer["children"]]
        self.assertEqual(spoken[:8], [(ROLE_SYSTEM_GRAPHIC, "KELVO CLOCK"), (ROLE_SYSTEM_STATICTEXT, spoken[1][1]),
                                      (ROLE_SYSTEM_STATICTEXT, spoken[2][1]), (ROLE_SYSTEM_STATICTEXT, "eMail:"),
                                      (ROLE_SYSTEM_LINK, spoken[4][1]), (ROLE_SYSTEM_STATICTEXT, "Internet:"),
                                      (ROLE_SYSTEM_LINK, spoken[6][1]), (ROLE_SYSTEM_GRAPHIC, "KELVO")], answer)
        self.assertTrue(spoken[1][1].startswith("Version "), answer)
        self.assertEqual(spoken[8][1], "OK", answer)

        for child in (MAIL_LINK, WEB_LINK):
            with self.subTest(child=child):
                before = len(s.handoffs())
                self.assertEqual(self.ask(f"jump={child}")["action"], "00000000")
                wait_until(lambda: len(s.handoffs()) > before and not s.shell_busy(), timeout=20,
                           what="the link's hand-off")
                jumped = s.handoffs()[before:]
                self.assertEqual(len(jumped), 1, jumped)
                # The same link clicked where the screen reader says it is: the same hand-off.
                l, t, r, b = self.ask("accessible=about")["children"][child - 1]["location"]
                clicked_before = len(s.handoffs())
                s.click((l + r) // 2, (t + b) // 2)
                wait_until(lambda: len(s.handoffs()) > clicked_before and not s.shell_busy(), timeout=20,
                           what="the click's hand-off")
                self.assertEqual(s.handoffs()[clicked_before:], jumped)


if __name__ == "__main__":
    unittest.main()
