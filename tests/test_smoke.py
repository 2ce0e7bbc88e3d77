import unittest

from vorntest import TempDirTestCase, lines, run


class Smoke(TempDirTestCase):
    def test_last_ten_lines_of_a_file(self):
        p = self.write("f", lines(1, 20))
        status, out, err = run([p])
        self.assertEqual((status, out, err), (0, lines(11, 20), b""))


if __name__ == "__main__":
    unittest.main()
