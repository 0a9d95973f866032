// What the page's browser test and its measure of a large archive share:
// a ZIP written member by member, a large member's deflate data made in
// pieces, and a timer in the page that records its longest wait.
import fs from 'node:fs';
import zlib from 'node:zlib';

// A ZIP written to file one member at a time, so that a large archive is
// never in memory whole: each member as it is to be stored, {name, data,
// crc, size, method} (data raw deflate where method is 8, else the bytes).
export class ZipWriter {
    constructor(file) {
        this.out = fs.openSync(file, 'w');
        this.directory = [];
        this.offset = 0;
        this.count = 0;
    }

    add(member) {
        const name = Buffer.from(member.name);
        const local = Buffer.alloc(30);
        local.writeUInt32LE(0x04034B50, 0);
        local.writeUInt16LE(20, 4);
        local.writeUInt16LE(member.method, 8);
        local.writeUInt32LE(member.crc, 14);
        local.writeUInt32LE(member.data.length, 18);
        local.writeUInt32LE(member.size, 22);
        local.writeUInt16LE(name.length, 26);
        fs.writeSync(this.out, Buffer.concat([local, name]));
        fs.writeSync(this.out, member.data);
        const central = Buffer.alloc(46);
        central.writeUInt32LE(0x02014B50, 0);
        central.writeUInt16LE(20, 4);
        central.writeUInt16LE(20, 6);
        central.writeUInt16LE(member.method, 10);
        central.writeUInt32LE(member.crc, 16);
        central.writeUInt32LE(member.data.length, 20);
        central.writeUInt32LE(member.size, 24);
        central.writeUInt16LE(name.length, 28);
        central.writeUInt32LE(this.offset, 42);
        this.directory.push(central, name);
        this.offset += local.length + name.length + member.data.length;
        ++this.count;
    }

    close() {
        const centralBytes = Buffer.concat(this.directory);
        const end = Buffer.alloc(22);
        end.writeUInt32LE(0x06054B50, 0);
        end.writeUInt16LE(this.count, 8);
        end.writeUInt16LE(this.count, 10);
        end.writeUInt32LE(centralBytes.length, 12);
        end.writeUInt32LE(this.offset, 16);
        fs.writeSync(this.out, Buffer.concat([centralBytes, end]));
        fs.closeSync(this.out);
    }
}

// Raw deflate data and the CRC-32 of size bytes that start with head and go
// on with zeros, deflated by zlib as gzip (whose trailer holds the CRC) in
// pieces, so that the whole is never in memory.
export async function deflatedWithZeros(head, size) {
    const gzip = await new Promise((resolve, reject) => {
        const chunks = [];
        const deflater = zlib.createGzip({level: 1});
        deflater.on('data', (chunk) => chunks.push(chunk));
        deflater.on('end', () => resolve(Buffer.concat(chunks)));
        deflater.on('error', reject);
        const zeros = Buffer.alloc(64 << 20);
        let left = size - head.length;
        deflater.write(head);
        const pump = () => {
            while (left > 0) {
                const piece = zeros.subarray(0, Math.min(left, zeros.length));
                left -= piece.length;
                if (!deflater.write(piece)) {
                    deflater.once('drain', pump);
                    return;
                }
            }
            deflater.end();
        };
        pump();
    });
    return {data: gzip.subarray(10, gzip.length - 8), crc: gzip.readUInt32LE(gzip.length - 8), size, method: 8};
}

// Starts a 10 ms timer in the page that records the longest time between
// its runs (window.longestWait); stopTimer ends it and gives that time.
export function watchTimer(page) {
    return page.evaluate(() => {
        window.longestWait = 0;
        let last = performance.now();
        window.ticker = setInterval(() => {
            const now = performance.now();
            window.longestWait = Math.max(window.longestWait, now - last);
            last = now;
        }, 10);
    });
}

export function stopTimer(page) {
    return page.evaluate(() => {
        clearInterval(window.ticker);
        return window.longestWait;
    });
}
