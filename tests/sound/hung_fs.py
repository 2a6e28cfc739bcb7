"""A file system whose files can be looked at and opened but never read: every read waits for
good, as on a hung network share. Used by tests/sound/hear_bells.py.

    /usr/bin/python3 hung_fs.py SOURCE MOUNTPOINT

Shows the files of the folder SOURCE, read-only, at MOUNTPOINT, in the foreground until killed;
once killed, the reads waiting in it fail. Needs Debian's python3-fusepy (for Debian's own
python3) and fuse3.
"""

import os
import sys
import threading

from fusepy import FUSE, Operations

STAT_FIELDS = ("st_mode", "st_size", "st_nlink", "st_uid", "st_gid", "st_atime", "st_mtime",
               "st_ctime")


class HungFiles(Operations):
    def __init__(self, source):
        self.source = source

    def getattr(self, path, fh=None):
        info = os.lstat(self.source + path)
        return {field: getattr(info, field) for field in STAT_FIELDS}

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self.source + path)

    def open(self, path, flags):
        return 0

    def read(self, path, size, offset, fh):
        threading.Event().wait()


if __name__ == "__main__":
    FUSE(HungFiles(sys.argv[1]), sys.argv[2], foreground=True, ro=True, nothreads=False)
