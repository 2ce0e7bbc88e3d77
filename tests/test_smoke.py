import unittest

from vorntest import TempDirTestCase, run


class Smoke(TempDirTestCase):
    def test_last_ten_lines_of_a_file(self):
        p = self.write("f", "".join(f"{i}\n" for i in range(1, 21)))
        status, out, err = run([p])
        self.assertEqual((status, out, err),
                         (0, "".join(f"{i}\n" for i in range(11, 21)).encode(), b""))


if __name__ == "__main__":
    unittest.main()
